/*
 * Parses XML text with pugixml and answers name, attribute, text and XPath queries on the result.
 * Parse puts the tree in a shared Doc, and a selected node holds a share of that Doc beside its
 * raw pointer into it, so the pointer cannot outlive the tree. Both Select methods go through
 * SelectFrom and turn pugixml's XPath exceptions into XmlError.
 */
#include "platform/xml/Xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <functional>

namespace bd {

struct XmlNode::Doc {
    pugi::xml_document doc;
};

namespace {

// Rebuilds the pugixml handle from the pointer that internal_object() gave in Select. The handle
// type takes no const pointer, hence the cast; callers only read through it.
pugi::xml_node NodeOf(const void* p) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(p)));
}

// Walks the subtree in document order with sibling and parent links, not recursion: a feed decides how
// deep it nests, the stack does not.
void AppendText(pugi::xml_node root, std::string& out) {
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        // Stopping at root keeps the walk out of root's own siblings, which would add their text
        // to the result.
        if (!n || n == root) break;
        n = n.next_sibling();
    }
}

// The deepest element nesting of the document, walked the same way.
int Depth(const pugi::xml_document& doc) {
    // Top-level nodes count as 0 and text counts as a level: <a><b>x</b></a> gives 2.
    int depth = 0, deepest = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.first_child()) {
            n = n.first_child();
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // After the last node this climbs through the document node to null, leaving depth
        // negative; deepest is already settled by then.
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (!n) break;
        n = n.next_sibling();
    }
    return deepest;
}

std::vector<XmlNode> SelectFrom(pugi::xml_node from, const std::string& xpath,
                                const std::function<XmlNode(pugi::xml_node)>& wrap) {
    pugi::xpath_query query(xpath.c_str());   // pugixml reports a bad expression by exception
    std::vector<XmlNode> out;
    // An attribute match has no node(), so a path such as "@id" yields an empty list.
    for (const pugi::xpath_node& x : query.evaluate_node_set(from))
        if (x.node()) out.push_back(wrap(x.node()));
    return out;
}

}  // namespace

std::string XmlNode::Name() const { return NodeOf(node_).name(); }

std::optional<std::string> XmlNode::Attribute(const std::string& name) const {
    pugi::xml_attribute a = NodeOf(node_).attribute(name.c_str());
    // An attribute that is present but empty gives an empty string, not nullopt.
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::string XmlNode::InnerText() const {
    std::string out;
    pugi::xml_node n = NodeOf(node_);
    // A path such as "text()" selects text nodes, which have no children to walk.
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return n.value();
    AppendText(n, out);
    return out;
}

std::optional<std::string> XmlNode::ChildText(const std::string& name) const {
    pugi::xml_node c = NodeOf(node_).child(name.c_str());
    if (!c) return std::nullopt;
    std::string out;
    AppendText(c, out);
    return out;
}

std::vector<XmlNode> XmlNode::Select(const std::string& xpath) const {
    try {
        // Copying doc_ gives each result its own share. A path starting with "/" still searches
        // from the document's root.
        return SelectFrom(NodeOf(node_), xpath, [this](pugi::xml_node n) { return XmlNode(doc_, n.internal_object()); });
    } catch (const pugi::xpath_exception& e) {
        throw XmlError(std::string("bad path \"") + xpath + "\": " + e.what());
    }
}

XmlDocument XmlDocument::Parse(const std::string& text) {
    auto doc = std::make_shared<XmlNode::Doc>();
    // Whitespace-only text is kept: inner texts are read whole, untrimmed.
    pugi::xml_parse_result r = doc->doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!r) throw XmlError("malformed XML at offset " + std::to_string(r.offset) + ": " + r.description());
    if (!doc->doc.document_element()) throw XmlError("malformed XML: no root element");
    if (Depth(doc->doc) > kMaxXmlDepth)
        throw XmlError("XML nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
    return XmlDocument(std::move(doc));
}

std::vector<XmlNode> XmlDocument::Select(const std::string& xpath) const {
    try {
        return SelectFrom(doc_->doc, xpath, [this](pugi::xml_node n) { return XmlNode(doc_, n.internal_object()); });
    } catch (const pugi::xpath_exception& e) {
        throw XmlError(std::string("bad path \"") + xpath + "\": " + e.what());
    }
}

}  // namespace bd
