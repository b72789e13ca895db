#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmpp_stanza_t;
struct _xmpp_ctx_t;

namespace platform {

// One XML element: a handle on a libstrophe stanza.
//
// Copies share: copying an XmlElement (or asking a parent for a child) hands
// out another handle on the same node, so a change made through one handle
// is seen through every other, as the stanza the stream delivers is one
// object for everyone who holds it. deepCopy() gives an independent tree.
// A child handle keeps the whole tree it belongs to alive, so it stays valid
// after its parent's handles are gone.
//
// addChild(const XmlElement&) appends a deep copy (a node can sit in only one
// tree); addChild(name, ns) creates the child in place and returns a handle
// on it, which is how trees are built without copying.
//
// Main thread only, like everything libstrophe does here.
class XmlElement {
public:
    // Elements nested deeper than this are refused by parse().
    static constexpr std::size_t kMaxParseDepth = 256;

    explicit XmlElement(std::string_view name, std::string_view xmlns = {});

    XmlElement(const XmlElement& other);
    XmlElement& operator=(const XmlElement& other);
    ~XmlElement();

    // Parses one element. Returns nullopt (and logs a warning) for anything
    // but exactly one well-formed element: malformed or cut-off XML, invalid
    // UTF-8, NUL bytes, document type declarations, text outside the
    // element, more than one top-level element, nesting beyond
    // kMaxParseDepth. A leading XML declaration is accepted and dropped.
    static std::optional<XmlElement> parse(std::string_view xml);

    // Takes a handle on a top-level stanza from libstrophe (the stream's
    // handlers); adds a reference, the caller keeps its own. Throws
    // std::invalid_argument for a null pointer.
    static XmlElement wrap(_xmpp_stanza_t* stanza);
    // The stanza itself, for xmpp_send(); owned by this element's tree.
    _xmpp_stanza_t* raw() const { return node_; }

    // Stanza builders; an empty argument leaves its attribute out.
    static XmlElement message(std::string_view type, std::string_view to, std::string_view id);
    static XmlElement presence(std::string_view type = {}, std::string_view to = {},
                               std::string_view id = {});
    static XmlElement iq(std::string_view type, std::string_view id, std::string_view to = {});

    XmlElement deepCopy() const;
    // True when both handles point at the same node.
    bool sameNode(const XmlElement& other) const { return node_ == other.node_; }

    std::string name() const;
    // The xmlns attribute; empty when the element has none of its own.
    std::string xmlns() const;
    void setXmlns(std::string_view xmlns);

    // Attributes: an absent attribute reads as the empty text.
    bool hasAttribute(std::string_view name) const;
    std::string attribute(std::string_view name) const;
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::string_view name);
    // Every attribute but xmlns (see xmlns()), in no particular order.
    std::vector<std::pair<std::string, std::string>> attributes() const;

    std::string id() const { return attribute("id"); }
    std::string from() const { return attribute("from"); }
    std::string to() const { return attribute("to"); }
    std::string type() const { return attribute("type"); }
    void setId(std::string_view v) { setAttribute("id", v); }
    void setFrom(std::string_view v) { setAttribute("from", v); }
    void setTo(std::string_view v) { setAttribute("to", v); }
    void setType(std::string_view v) { setAttribute("type", v); }

    // Child elements (text nodes are never handed out as elements).
    std::vector<XmlElement> children() const;
    std::vector<XmlElement> children(std::string_view name) const;
    std::optional<XmlElement> child(std::string_view name) const;
    std::optional<XmlElement> child(std::string_view name, std::string_view xmlns) const;
    std::optional<XmlElement> childInNamespace(std::string_view xmlns) const;
    std::vector<XmlElement> childrenInNamespace(std::string_view xmlns) const;

    // Appends a deep copy of `child`; returns a handle on the copy.
    XmlElement addChild(const XmlElement& child);
    // Appends a new empty element; returns a handle on it.
    XmlElement addChild(std::string_view name, std::string_view xmlns = {});

    // The concatenated text of this element's own text nodes.
    std::string text() const;
    // Sets the element's text: replaces the first text node's content, or
    // appends a text node when there is none. Child elements stay. The text
    // is escaped on output.
    void setText(std::string_view text);

    // The text of the first <body> child; empty when there is none.
    std::string body() const;
    // Sets the text of the first <body> child, adding one if needed.
    void setBody(std::string_view text);

    // Serialises the element and everything under it.
    std::string toString() const;

private:
    XmlElement(_xmpp_stanza_t* node, _xmpp_stanza_t* root, bool adoptRoot);

    _xmpp_stanza_t* node_;
    // The top of the tree node_ sits in; the handle holds one reference on
    // it. libstrophe has no way to detach a child, so the root keeps node_
    // alive.
    _xmpp_stanza_t* root_;
};

} // namespace platform
