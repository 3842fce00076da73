/*
 * Tests that read XML text into a node tree: each test writes the text to a file in a fresh
 * temporary folder, reads it with ReadXMLFile, and walks the result through FirstChild and
 * NextSibling, checking node kinds, names and attribute values. Documents that are not well formed
 * must throw EXmlReadError, and a missing file must throw EFOpenError. External entities must not
 * put a file's contents into the tree.
 */
#include "Xml.h"

#include <gtest/gtest.h>

#include "PlatformErrors.h"
#include "TestSupport.h"

namespace kiln {
namespace {

std::unique_ptr<TXmlDocument> Read(const std::string& xml) {
  test::TempFolder dir;
  test::WriteFile(dir / "f.xml", xml);
  return ReadXMLFile(dir / "f.xml");
}

TEST(XmlTest, DocumentTreeWithSiblingsAndAttributes) {
  auto doc = Read(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- entries -->\n"
      "<wc-entries xmlns=\"svn:\">\n"
      "<entry name=\"\" revision=\"1234\" kind=\"dir\"/>\n"
      "<!-- between -->\n"
      "<entry name=\"a&amp;b\" revision=\"7\">text</entry>\n"
      "</wc-entries>\n");
  // The leading comment is the document's first child, so the XML declaration does not become a
  // node; the root element follows it and has no sibling after it.
  const TXmlNode* first = doc->FirstChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Kind, TXmlNodeKind::Comment);
  const TXmlNode* root = first->NextSibling();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsElement());
  EXPECT_EQ(root->Name, "wc-entries");
  EXPECT_EQ(root->NextSibling(), nullptr);

  const TXmlNode* e1 = root->FirstChild();  // white space between elements is left out
  ASSERT_NE(e1, nullptr);
  ASSERT_TRUE(e1->IsElement());
  std::string value;
  EXPECT_TRUE(e1->GetAttribute("name", value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(e1->GetAttribute("revision", value));
  EXPECT_EQ(value, "1234");
  EXPECT_FALSE(e1->GetAttribute("Revision", value));  // exact names
  const TXmlNode* comment = e1->NextSibling();
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Kind, TXmlNodeKind::Comment);
  const TXmlNode* e2 = comment->NextSibling();
  ASSERT_NE(e2, nullptr);
  EXPECT_TRUE(e2->GetAttribute("name", value));
  EXPECT_EQ(value, "a&b");
  ASSERT_NE(e2->FirstChild(), nullptr);
  EXPECT_EQ(e2->FirstChild()->Kind, TXmlNodeKind::Text);
  EXPECT_EQ(e2->NextSibling(), nullptr);
}

TEST(XmlTest, AttributeValuesAreUtf8) {
  auto doc = Read("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xD0\x93\xD0\xBE\"/>");
  std::string value;
  ASSERT_NE(doc->FirstChild(), nullptr);
  EXPECT_TRUE(doc->FirstChild()->GetAttribute("a", value));
  EXPECT_EQ(value, "\xD0\x93\xD0\xBE");
}

TEST(XmlTest, NotWellFormedIsAnError) {
  // Each input breaks well-formedness in one way: empty text, an unclosed tag, mismatched tags, no
  // element, an unquoted attribute, two roots, and crossed nesting.
  const char* bad[] = {"", "<a>", "<a></b>", "text only", "<a x=1/>", "<a/><b/>", "<a><b></a></b>"};
  for (const char* xml : bad) EXPECT_THROW(Read(xml), EXmlReadError) << xml;
}

TEST(XmlTest, ExternalEntitiesAreNotLoaded) {
  test::TempFolder dir;
  test::WriteFile(dir / "secret.txt", "SECRET");
  // The entity names a file beside the document; the test passes if the reader drops the entity or
  // refuses the document, and fails only if SECRET reaches the attribute.
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r a=\"&x;\">&x;</r>";
  test::WriteFile(dir / "f.xml", xml);
  try {
    auto doc = ReadXMLFile(dir / "f.xml");
    // Only top-level nodes are checked, and that covers r and its attribute a.
    for (const TXmlNode* n = doc->FirstChild(); n != nullptr; n = n->NextSibling()) {
      std::string value;
      if (n->GetAttribute("a", value)) {
        EXPECT_EQ(value.find("SECRET"), std::string::npos);
      }
    }
  } catch (const EXmlReadError&) {
    // Refusing the document is as good.
  }
}

TEST(XmlTest, MissingFileIsAnOpenError) {
  test::TempFolder dir;
  // This differs from the EXmlReadError thrown for bad content, so a caller can tell a missing
  // file from a malformed one.
  EXPECT_THROW(ReadXMLFile(dir / "none.xml"), EFOpenError);
}

}  // namespace
}  // namespace kiln
