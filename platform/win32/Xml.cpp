/*
 * Reads an XML file into a TXmlNode tree through XmlLite. The whole file is read first, and its
 * bytes are scanned for undeclared entity references before any parsing. SHCreateMemStream and
 * CreateXmlReader are looked up once and kept. The bytes reach the reader through a memory stream,
 * with internal DTDs parsed and no resolver. TTreeBuilder then walks the reader's node stream and
 * keeps a stack of open elements, from the document root down to the innermost one. Any failure
 * raises EXmlReadError, and a parse failure reports the reader's line and column.
 */
#include "WinApi.h"

#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <string_view>
#include <vector>

#include "FileSystem.h"
#include "PlatformErrors.h"
#include "Xml.h"

namespace kiln {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() {
    if (P_) P_->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  T* operator->() const { return P_; }
  T* Get() const { return P_; }
  // Hands a factory the address to fill; a pointer already held there would be overwritten without
  // Release, so it is used only on empty ones.
  T** Out() { return &P_; }

 private:
  T* P_ = nullptr;
};

using TCreateXmlReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

std::string Utf8(const WCHAR* text, UINT length) {
  if (!text || length == 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                              nullptr);
  // If measuring fails (n <= 0), the result stays empty.
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), s.data(), n, nullptr, nullptr);
  return s;
}

// Whether the text refers to an entity that no document type declares. Such a
// document is not well-formed; Wine's xmllite keeps the reference as text instead
// of refusing it, so it is checked here. Comments, CDATA sections and processing
// instructions hold no references; with a document type the parser decides; a
// UTF-16 text (zero bytes) is left to the parser as well.
bool HasUndeclaredEntity(std::string_view xml) {
  if (xml.find('\0') != std::string_view::npos) return false;
  static constexpr std::string_view kPredefined[] = {"amp", "lt", "gt", "quot", "apos"};
  static constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
      {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
  size_t i = 0;
  while ((i = xml.find_first_of("<&", i)) != std::string_view::npos) {
    std::string_view rest = xml.substr(i);
    // Scanning stops at the first document type found; a reference seen before it has already
    // decided the answer.
    if (rest.starts_with("<!DOCTYPE")) return false;
    bool skipped = false;
    for (const auto& [open, close] : kSkipped) {
      if (!rest.starts_with(open)) continue;
      // The scan resumes past the closing marker, so in "<!-- &x; -->" the &x; is never looked at.
      size_t end = xml.find(close, i + open.size());
      if (end == std::string_view::npos) return false;  // the parser reports it
      i = end + close.size();
      skipped = true;
      break;
    }
    if (skipped) continue;
    // Character references (&#...) are never entity names, and a & that ends the text is left
    // alone.
    if (xml[i] == '&' && i + 1 < xml.size() && xml[i + 1] != '#') {
      size_t semicolon = xml.find(';', i + 1);
      if (semicolon == std::string_view::npos) return false;  // the parser reports it
      // "&nbsp;" gives the name nbsp, which is not predefined, so the file is refused; "&amp;"
      // gives amp, which is.
      std::string_view name = xml.substr(i + 1, semicolon - i - 1);
      bool known = false;
      for (std::string_view predefined : kPredefined) known = known || name == predefined;
      if (!known) return true;
    }
    // The scan moves one byte past the < or &, not past the whole tag, so references inside
    // attribute values are checked too.
    ++i;
  }
  return false;
}

class TTreeBuilder {
 public:
  TTreeBuilder(IXmlReader* reader, const std::string& fileName)
      : Reader_(reader), FileName_(fileName) {}

  void Build(TXmlNode& root) {
    Open_.push_back(&root);
    XmlNodeType type;
    HRESULT hr;
    while ((hr = Reader_->Read(&type)) == S_OK) Take(type);
    // No element at all, or an element still open at the end, means the document is not
    // well-formed.
    if (FAILED(hr) || !SeenElement_ || Open_.size() != 1) Fail();
    // Each element's children are linked at its end tag; the root's are linked here, last.
    root.LinkChildren();
  }

 private:
  [[noreturn]] void Fail() {
    UINT line = 0, column = 0;
    Reader_->GetLineNumber(&line);
    Reader_->GetLinePosition(&column);
    throw EXmlReadError("The file " + FileName_ + " is not well-formed XML (line " +
                        std::to_string(line) + ", column " + std::to_string(column) + ")");
  }

  void Check(HRESULT hr) {
    if (FAILED(hr)) Fail();
  }

  TXmlNode& Add(TXmlNodeKind kind) {
    auto node = std::make_unique<TXmlNode>();
    node->Kind = kind;
    TXmlNode& added = *node;
    // The node lives in its unique_ptr, so the returned reference stays valid however often
    // Children grows.
    Open_.back()->Children.push_back(std::move(node));
    return added;
  }

  std::string QualifiedName() {
    const WCHAR* name = nullptr;
    UINT length = 0;
    Check(Reader_->GetQualifiedName(&name, &length));
    return Utf8(name, length);
  }

  void ReadAttributes(TXmlNode& element) {
    for (HRESULT hr = Reader_->MoveToFirstAttribute(); hr == S_OK;
         hr = Reader_->MoveToNextAttribute()) {
      const WCHAR* uri = nullptr;
      UINT uriLength = 0;
      Check(Reader_->GetNamespaceUri(&uri, &uriLength));
      // Namespace declarations are not attributes of the document's content.
      if (Utf8(uri, uriLength) == "http://www.w3.org/2000/xmlns/") continue;
      std::string name = QualifiedName();
      const WCHAR* value = nullptr;
      UINT valueLength = 0;
      Check(Reader_->GetValue(&value, &valueLength));
      element.Attributes.emplace_back(std::move(name), Utf8(value, valueLength));
    }
    // The reader goes back onto the element, so the next Read continues after it.
    Check(Reader_->MoveToElement());
  }

  void Take(XmlNodeType type) {
    // Only the root placeholder is open, which means the reader is outside the root element.
    bool topLevel = Open_.size() == 1;
    switch (type) {
      case XmlNodeType_Element: {
        if (topLevel && SeenElement_) Fail();  // a second root element
        SeenElement_ = true;
        TXmlNode& element = Add(TXmlNodeKind::Element);
        element.Name = QualifiedName();
        // This is asked while the reader is still on the element itself, before ReadAttributes
        // moves it onto the attributes.
        bool empty = Reader_->IsEmptyElement();
        ReadAttributes(element);
        // An empty element such as <a/> gets no end-element node, so it is never pushed.
        if (!empty) Open_.push_back(&element);
        break;
      }
      case XmlNodeType_EndElement:
        // With only the root open, an end tag would pop the document root itself.
        if (Open_.size() < 2) Fail();
        Open_.back()->LinkChildren();
        Open_.pop_back();
        break;
      case XmlNodeType_Text:
      case XmlNodeType_CDATA:
        if (topLevel) Fail();
        Add(TXmlNodeKind::Text);
        break;
      case XmlNodeType_Whitespace:  // text of white space only is no node
        break;
      case XmlNodeType_Comment:
        // Comments and processing instructions are kept even outside the root element, unlike
        // text.
        Add(TXmlNodeKind::Comment);
        break;
      case XmlNodeType_ProcessingInstruction:
        Add(TXmlNodeKind::Other);
        break;
      default:  // the XML declaration and the document type
        break;
    }
  }

  IXmlReader* Reader_;
  // This is held by reference, so the builder must not outlive the caller's string.
  const std::string& FileName_;
  // Holds pointers into the tree being built, with the document root at the bottom and the
  // innermost open element on top.
  std::vector<TXmlNode*> Open_;
  bool SeenElement_ = false;
};

}  // namespace

std::unique_ptr<TXmlDocument> ReadXMLFile(const std::string& fileName) {
  std::string bytes = ReadWholeFile(fileName);
  if (HasUndeclaredEntity(bytes))
    throw EXmlReadError("The file " + fileName + " is not well-formed XML (an undeclared entity)");
  // Both functions are looked up on the first call only; a nullptr found then stays for the rest
  // of the run.
  static const auto createMemStream =
      win32::SystemFunction<decltype(&SHCreateMemStream)>("shlwapi.dll", "SHCreateMemStream");
  static const auto createXmlReader =
      win32::SystemFunction<TCreateXmlReader>("xmllite.dll", "CreateXmlReader");
  if (!createMemStream || !createXmlReader)
    throw EXmlReadError("Cannot read XML file " + fileName + ": the system has no XmlLite");
  TComPtr<IStream> stream;
  *stream.Out() = createMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                  static_cast<UINT>(bytes.size()));
  if (!stream.Get()) throw EXmlReadError("Cannot read XML file " + fileName);
  TComPtr<IXmlReader> reader;
  if (FAILED(createXmlReader(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.Out()),
                             nullptr)))
    throw EXmlReadError("Cannot read XML file " + fileName);
  // An internal document type declaration is read, as any conforming parser does;
  // without a resolver no external entity is ever loaded.
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  // A null resolver means external entities and DTDs are never fetched.
  reader->SetProperty(XmlReaderProperty_XmlResolver, 0);
  if (FAILED(reader->SetInput(stream.Get())))
    throw EXmlReadError("Cannot read XML file " + fileName);
  auto document = std::make_unique<TXmlDocument>();
  // The builder is a temporary of this statement, so fileName and reader outlive it.
  TTreeBuilder(reader.Get(), fileName).Build(document->Root);
  return document;
}

}  // namespace kiln
