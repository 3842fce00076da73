#pragma once
// A small read-only XML document tree: libxml2 on POSIX, XmlLite on Windows.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kiln {

enum class TXmlNodeKind { Element, Text, Comment, Other };

class TXmlNode {
 public:
  TXmlNodeKind Kind = TXmlNodeKind::Other;
  std::string Name;  // element name; empty for other nodes
  std::vector<std::pair<std::string, std::string>> Attributes;  // name, value as text (UTF-8)
  std::vector<std::unique_ptr<TXmlNode>> Children;

  const TXmlNode* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
  const TXmlNode* NextSibling() const { return Next_; }
  bool IsElement() const { return Kind == TXmlNodeKind::Element; }
  // True and the value when the element has the attribute (exact name).
  bool GetAttribute(const std::string& name, std::string& value) const;

  // Links every child to the one after it; builders call it when a node is complete.
  void LinkChildren();

 private:
  const TXmlNode* Next_ = nullptr;
};

class TXmlDocument {
 public:
  // The document node's children: comments, processing instructions and the root element.
  TXmlNode Root;
  const TXmlNode* FirstChild() const { return Root.FirstChild(); }
};

// Reads a whole file into a tree. Raises EFOpenError when it cannot be read and
// EXmlReadError when it is not well-formed. Text nodes of white space only are
// left out; no network access and no external entities.
std::unique_ptr<TXmlDocument> ReadXMLFile(const std::string& fileName);

}  // namespace kiln
