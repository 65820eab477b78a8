#pragma once
// XML documents with path selection (XPath), for the publisher's feeds. Reading never changes the
// document; a node stays valid as long as any node or the document it came from is alive.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bd {

// Deeper documents are refused: no feed of ours nests more than a handful of levels.
inline constexpr int kMaxXmlDepth = 256;

// A document that is not well-formed, or a path that is not a valid XPath expression.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlNode {
public:
    std::string Name() const;
    // The attribute's text; nullopt when the element has no such attribute.
    std::optional<std::string> Attribute(const std::string& name) const;
    // All text below this node, concatenated in document order, untrimmed.
    std::string InnerText() const;
    // The whole inner text of the first child element of that name; nullopt when there is none.
    std::optional<std::string> ChildText(const std::string& name) const;
    // Nodes matching `xpath` relative to this node, in document order. Throws XmlError on a bad path.
    std::vector<XmlNode> Select(const std::string& xpath) const;

private:
    friend class XmlDocument;
    struct Doc;
    XmlNode(std::shared_ptr<const Doc> doc, const void* node) : doc_(std::move(doc)), node_(node) {}
    std::shared_ptr<const Doc> doc_;
    const void* node_;   // a pugixml node inside doc_
};

class XmlDocument {
public:
    // Throws XmlError naming the offset and the reason when the text is not well-formed XML, or when
    // its elements nest deeper than kMaxXmlDepth.
    static XmlDocument Parse(const std::string& text);
    // Nodes matching `xpath` relative to the document, in document order.
    std::vector<XmlNode> Select(const std::string& xpath) const;

private:
    explicit XmlDocument(std::shared_ptr<const XmlNode::Doc> doc) : doc_(std::move(doc)) {}
    std::shared_ptr<const XmlNode::Doc> doc_;
};

}  // namespace bd
