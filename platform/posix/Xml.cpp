// The XML reader of the POSIX backend: libxml2 parses, and its tree is copied
// into TXmlNode form. The parser never loads anything from the network or an
// external entity.
#include "Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln {

namespace {

// Maps a null pointer to an empty string, so absent names, prefixes or values can be passed
// straight in.
std::string Text(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : ""; }

// Prefixes the name only when its namespace has a prefix: prefix "w" with name "body" gives
// "w:body", while a default namespace or none gives "body".
std::string QualifiedName(const xmlChar* name, const xmlNs* ns) {
  std::string r;
  if (ns != nullptr && ns->prefix != nullptr) r = Text(ns->prefix) + ":";
  return r + Text(name);
}

// Null or empty text counts as whitespace-only too.
bool IsWhiteSpaceOnly(const xmlChar* s) {
  for (; s != nullptr && *s != 0; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  return true;
}

// Installed as the external entity loader, so every request for an external entity or DTD gets no
// input.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void CopyChildren(xmlNodePtr first, TXmlNode& parent) {
  for (xmlNodePtr n = first; n != nullptr; n = n->next) {
    auto node = std::make_unique<TXmlNode>();
    switch (n->type) {
      case XML_ELEMENT_NODE:
        node->Kind = TXmlNodeKind::Element;
        node->Name = QualifiedName(n->name, n->ns);
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
          // The final 1 substitutes entity references into the value; the returned buffer belongs
          // to this code and is freed right after the copy.
          xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
          node->Attributes.emplace_back(QualifiedName(a->name, a->ns), Text(value));
          xmlFree(value);
        }
        CopyChildren(n->children, *node);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        // Blank text between elements is dropped, but a CDATA section is kept even when it is
        // blank.
        if (n->type == XML_TEXT_NODE && IsWhiteSpaceOnly(n->content)) continue;
        node->Kind = TXmlNodeKind::Text;
        break;
      case XML_COMMENT_NODE:
        node->Kind = TXmlNodeKind::Comment;
        break;
      case XML_PI_NODE:
        node->Kind = TXmlNodeKind::Other;
        break;
      default:
        continue;  // document type, entity declarations and the like
    }
    parent.Children.push_back(std::move(node));
  }
  parent.LinkChildren();
}

void IgnoreStructuredError(void*, const xmlError*) {}

}  // namespace

std::unique_ptr<TXmlDocument> ReadXMLFile(const std::string& fileName) {
  std::string bytes = ReadWholeFile(fileName);
  // The loader is process-wide libxml2 state, so it is set again before each parse.
  xmlSetExternalEntityLoader(RefuseExternalEntity);
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) throw EXmlReadError("Cannot read XML file " + fileName);
  // Error reports are silenced; success is judged only from the document and the well-formed flag
  // below.
  xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(IgnoreStructuredError));
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Read before the context is freed, since the flag lives in the context.
  bool wellFormed = doc != nullptr && ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  if (!wellFormed) {
    if (doc != nullptr) xmlFreeDoc(doc);
    throw EXmlReadError("The file " + fileName + " is not well-formed XML");
  }
  auto result = std::make_unique<TXmlDocument>();
  // A synthetic root whose children are the top-level nodes, including comments and processing
  // instructions outside the root element.
  result->Root.Kind = TXmlNodeKind::Other;
  CopyChildren(doc->children, result->Root);
  xmlFreeDoc(doc);
  return result;
}

}  // namespace kiln
