/*
 * Reads a node's attributes by name and links each child to its following sibling.
 */
#include "Xml.h"

namespace kiln {

bool TXmlNode::GetAttribute(const std::string& name, std::string& value) const {
  // The first attribute with the name wins; on false, value keeps what it held.
  for (const auto& [attrName, attrValue] : Attributes) {
    if (attrName == name) {
      value = attrValue;
      return true;
    }
  }
  return false;
}

// Rerun after Children changes; the last child's Next_ becomes nullptr.
void TXmlNode::LinkChildren() {
  for (size_t i = 0; i < Children.size(); ++i)
    Children[i]->Next_ = i + 1 < Children.size() ? Children[i + 1].get() : nullptr;
}

}  // namespace kiln
