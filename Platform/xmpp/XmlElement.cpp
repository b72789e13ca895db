/*
 * Wraps libstrophe's reference-counted stanza trees in handles that parse, build, read, change and
 * serialise XML. A handle pairs the node it works on with the root of that node's tree. References
 * are counted on the root alone, so a child lookup passes on the child's bare pointer together
 * with its own root. Outside text goes through a scan of its own before libstrophe parses it.
 * Names and attribute values are copied into NUL-terminated strings on the way in, and buffers
 * that libstrophe allocates are copied and given back to its context on the way out.
 */
#include "XmlElement.h"

#include "Log.h"
#include "XmppContext.h"

#include <strophe.h>

#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// libstrophe wants NUL-terminated text.
std::string cstr(std::string_view s) { return std::string(s); }

// libstrophe returns null for something absent; that becomes the empty string here, as building a
// std::string from null is undefined.
std::string fromC(const char* s) { return s ? std::string(s) : std::string(); }

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A cheap look over the text before libstrophe sees it, refusing what its
// parser must never get: NUL bytes (the text would be cut short), nesting
// deep enough to hurt the recursive walks over the tree (copy, render,
// release), document type declarations, and anything but one element, since
// libstrophe parses the text as the content of a stream of its own.
// On success, `begin` is where the element starts (after any XML
// declaration).
const char* prescan(std::string_view s, std::size_t& begin) {
    if (s.find('\0') != std::string_view::npos) return "contains a NUL byte";
    std::size_t i = 0;
    while (i < s.size() && isXmlSpace(s[i])) ++i;
    // The target must end right after "xml": a target such as xml-stylesheet is no declaration and
    // is left to the loop below, which steps over it as a processing instruction. The size test
    // keeps s[i + 5] in range.
    if (s.substr(i, 5) == "<?xml" && s.size() > i + 5 &&
        (isXmlSpace(s[i + 5]) || s[i + 5] == '?')) {
        const std::size_t end = s.find("?>", i + 5);
        if (end == std::string_view::npos) return "cut off in the XML declaration";
        i = end + 2;
    }
    begin = i;
    // depth counts the elements open at i, roots those opened at depth 0. For an element a that
    // holds a self-closed b and is then closed, depth goes 1, 1, 0 and roots ends at 1.
    std::size_t depth = 0;
    std::size_t roots = 0;
    while (i < s.size()) {
        const std::size_t lt = s.find('<', i);
        // At depth 0 only whitespace may stand before the next '<' or, when there is none, before
        // the end of the text. Text inside an element is not looked at.
        if (depth == 0) {
            const std::size_t stop = lt == std::string_view::npos ? s.size() : lt;
            for (std::size_t k = i; k < stop; ++k) {
                if (!isXmlSpace(s[k])) return "text outside the element";
            }
        }
        if (lt == std::string_view::npos) break;
        const std::string_view rest = s.substr(lt);
        // Comments, CDATA sections and processing instructions are jumped over whole, since a '<'
        // or '>' within them is no tag. Comments and CDATA must be tested before the plain "<!"
        // case, which refuses whatever else starts that way.
        if (rest.starts_with("<!--")) {
            const std::size_t end = s.find("-->", lt + 4);
            if (end == std::string_view::npos) return "cut off in a comment";
            i = end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            if (depth == 0) return "text outside the element";
            const std::size_t end = s.find("]]>", lt + 9);
            if (end == std::string_view::npos) return "cut off in a CDATA section";
            i = end + 3;
        } else if (rest.starts_with("<!")) {
            return "declarations are refused";
        } else if (rest.starts_with("<?")) {
            const std::size_t end = s.find("?>", lt + 2);
            if (end == std::string_view::npos) return "cut off in a processing instruction";
            i = end + 2;
        } else {
            const bool closing = rest.starts_with("</");
            // Find the end of the tag; '>' may appear inside quoted values.
            char quote = 0;
            // j stops on the '>' that ends the tag. With an attribute value of "x>y" the '>'
            // between x and y is passed over because quote is set there. Reaching the end of the
            // text means that the tag, or a quoted value in it, was never closed.
            std::size_t j = lt + 1;
            for (; j < s.size(); ++j) {
                const char c = s[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= s.size()) return "cut off inside a tag";
            if (closing) {
                if (depth == 0) return "closing tag without an element";
                // Only the count is kept here; whether the closing name fits the opening one is
                // left to libstrophe's parser.
                --depth;
            } else {
                if (depth == 0 && ++roots > 1) return "more than one top-level element";
                // A '/' right before the '>' marks a self-closed element, which leaves depth as it
                // was. Any other opening tag goes one level down, and with a limit of 256 the
                // 257th such element open at once is refused.
                if (s[j - 1] != '/') {
                    if (++depth > XmlElement::kMaxParseDepth) return "nested too deeply";
                }
            }
            i = j + 1;
        }
    }
    // Empty text, or text with nothing but whitespace, comments and processing instructions, ends
    // up here.
    if (roots == 0) return "no element";
    if (depth != 0) return "cut off before the element ends";
    return nullptr;
}

} // namespace

// With adoptRoot the handle takes over a reference the caller already owns, as for a stanza just
// created; without it, it adds one of its own. Adopting a borrowed stanza would release it once
// too often, and not adopting a new one would leak it.
XmlElement::XmlElement(_xmpp_stanza_t* node, _xmpp_stanza_t* root, bool adoptRoot)
    : node_(node), root_(root) {
    if (!adoptRoot) xmpp_stanza_clone(root_);
}

// root_ can be set from node_ because node_ is declared first. The throw on null leaves no handle
// behind, so the destructor never sees a null root_.
XmlElement::XmlElement(std::string_view name, std::string_view xmlns)
    : node_(xmpp_stanza_new(XmppContext::shared())), root_(node_) {
    if (!node_) throw std::bad_alloc();
    xmpp_stanza_set_name(node_, cstr(name).c_str());
    if (!xmlns.empty()) xmpp_stanza_set_ns(node_, cstr(xmlns).c_str());
}

XmlElement::XmlElement(const XmlElement& other) : node_(other.node_), root_(other.root_) {
    xmpp_stanza_clone(root_);
}

// Moves this handle's reference from its old tree to the other handle's tree. The old tree is
// freed if nothing else holds it.
XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        xmpp_stanza_clone(other.root_);
        xmpp_stanza_release(root_);
        node_ = other.node_;
        root_ = other.root_;
    }
    return *this;
}

// Releases the root even when node_ is a child, as that is where the reference was taken.
XmlElement::~XmlElement() { xmpp_stanza_release(root_); }

std::optional<XmlElement> XmlElement::parse(std::string_view xml) {
    std::size_t begin = 0;
    if (const char* reason = prescan(xml, begin)) {
        ZPLOG_WARN("XmlElement::parse: refused {} bytes of XML: {}", xml.size(), reason);
        return std::nullopt;
    }
    // The copy gives libstrophe the terminating NUL that a view need not have. It starts after any
    // XML declaration, because libstrophe parses the text inside a stream element, where a
    // declaration would be malformed.
    const std::string text = cstr(xml.substr(begin));
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(XmppContext::shared(), text.c_str());
    if (!stanza) {
        ZPLOG_WARN("XmlElement::parse: malformed XML ({} bytes)", xml.size());
        return std::nullopt;
    }
    return XmlElement(stanza, stanza, true);
}

// The stanza is taken as its own root, so it must be the top of its tree: a child wrapped this way
// would not keep its parents alive.
XmlElement XmlElement::wrap(_xmpp_stanza_t* stanza) {
    if (!stanza) throw std::invalid_argument("XmlElement::wrap: null stanza");
    return XmlElement(stanza, stanza, false);
}

XmlElement XmlElement::message(std::string_view type, std::string_view to, std::string_view id) {
    XmlElement e("message");
    if (!type.empty()) e.setType(type);
    if (!to.empty()) e.setTo(to);
    if (!id.empty()) e.setId(id);
    return e;
}

XmlElement XmlElement::presence(std::string_view type, std::string_view to, std::string_view id) {
    XmlElement e("presence");
    if (!type.empty()) e.setType(type);
    if (!to.empty()) e.setTo(to);
    if (!id.empty()) e.setId(id);
    return e;
}

// The id comes before the recipient here, unlike in message() and presence().
XmlElement XmlElement::iq(std::string_view type, std::string_view id, std::string_view to) {
    XmlElement e("iq");
    if (!type.empty()) e.setType(type);
    if (!id.empty()) e.setId(id);
    if (!to.empty()) e.setTo(to);
    return e;
}

// Copies from node_ down, not from the root: the copy of a child is a tree of its own with that
// child at the top.
XmlElement XmlElement::deepCopy() const {
    xmpp_stanza_t* copy = xmpp_stanza_copy(node_);
    if (!copy) throw std::bad_alloc();
    return XmlElement(copy, copy, true);
}

std::string XmlElement::name() const { return fromC(xmpp_stanza_get_name(node_)); }

std::string XmlElement::xmlns() const { return fromC(xmpp_stanza_get_ns(node_)); }

void XmlElement::setXmlns(std::string_view xmlns) {
    if (xmlns.empty()) {
        xmpp_stanza_del_attribute(node_, "xmlns");
    } else {
        xmpp_stanza_set_ns(node_, cstr(xmlns).c_str());
    }
}

// Tells an absent attribute from an empty one, which attribute() reads alike.
bool XmlElement::hasAttribute(std::string_view name) const {
    return xmpp_stanza_get_attribute(node_, cstr(name).c_str()) != nullptr;
}

std::string XmlElement::attribute(std::string_view name) const {
    return fromC(xmpp_stanza_get_attribute(node_, cstr(name).c_str()));
}

void XmlElement::setAttribute(std::string_view name, std::string_view value) {
    if (name.empty()) return;
    xmpp_stanza_set_attribute(node_, cstr(name).c_str(), cstr(value).c_str());
}

void XmlElement::removeAttribute(std::string_view name) {
    xmpp_stanza_del_attribute(node_, cstr(name).c_str());
}

std::vector<std::pair<std::string, std::string>> XmlElement::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    const int count = xmpp_stanza_get_attribute_count(node_);
    if (count <= 0) return out;
    // libstrophe fills the array with names and values in turn, so two attributes need four slots.
    // The pointers belong to the stanza and are copied into strings before returning.
    std::vector<const char*> pairs(static_cast<std::size_t>(count) * 2, nullptr);
    const int filled = xmpp_stanza_get_attributes(node_, pairs.data(), count * 2);
    for (int k = 0; k + 1 < filled; k += 2) {
        if (!pairs[k] || std::strcmp(pairs[k], "xmlns") == 0) continue;
        out.emplace_back(pairs[k], fromC(pairs[k + 1]));
    }
    return out;
}

std::vector<XmlElement> XmlElement::children() const {
    std::vector<XmlElement> out;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        // The child shares this handle's root_, not node_, as its root; each handle adds a
        // reference there.
        if (xmpp_stanza_is_tag(c)) out.push_back(XmlElement(c, root_, false));
    }
    return out;
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
    std::vector<XmlElement> out;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        if (!xmpp_stanza_is_tag(c)) continue;
        const char* n = xmpp_stanza_get_name(c);
        // The null test comes first because comparing a string_view with a null pointer is
        // undefined.
        if (n && name == n) out.push_back(XmlElement(c, root_, false));
    }
    return out;
}

std::optional<XmlElement> XmlElement::child(std::string_view name) const {
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        if (!xmpp_stanza_is_tag(c)) continue;
        const char* n = xmpp_stanza_get_name(c);
        if (n && name == n) return XmlElement(c, root_, false);
    }
    return std::nullopt;
}

// Name and namespace must both match on the same child; a child of the right name in another
// namespace is passed over and the search goes on.
std::optional<XmlElement> XmlElement::child(std::string_view name, std::string_view xmlns) const {
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        if (!xmpp_stanza_is_tag(c)) continue;
        const char* n = xmpp_stanza_get_name(c);
        const char* ns = xmpp_stanza_get_ns(c);
        if (n && ns && name == n && xmlns == ns) return XmlElement(c, root_, false);
    }
    return std::nullopt;
}

std::optional<XmlElement> XmlElement::childInNamespace(std::string_view xmlns) const {
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        if (!xmpp_stanza_is_tag(c)) continue;
        const char* ns = xmpp_stanza_get_ns(c);
        if (ns && xmlns == ns) return XmlElement(c, root_, false);
    }
    return std::nullopt;
}

std::vector<XmlElement> XmlElement::childrenInNamespace(std::string_view xmlns) const {
    std::vector<XmlElement> out;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        if (!xmpp_stanza_is_tag(c)) continue;
        const char* ns = xmpp_stanza_get_ns(c);
        if (ns && xmlns == ns) out.push_back(XmlElement(c, root_, false));
    }
    return out;
}

XmlElement XmlElement::addChild(const XmlElement& child) {
    // Copying before appending also lets an element be added to itself or to another part of its
    // own tree.
    xmpp_stanza_t* copy = xmpp_stanza_copy(child.node_);
    if (!copy) throw std::bad_alloc();
    // The parent takes over the copy's only reference.
    xmpp_stanza_add_child_ex(node_, copy, 0);
    return XmlElement(copy, root_, false);
}

XmlElement XmlElement::addChild(std::string_view name, std::string_view xmlns) {
    xmpp_stanza_t* c = xmpp_stanza_new(xmpp_stanza_get_context(node_));
    if (!c) throw std::bad_alloc();
    xmpp_stanza_set_name(c, cstr(name).c_str());
    if (!xmlns.empty()) xmpp_stanza_set_ns(c, cstr(xmlns).c_str());
    // The 0 tells libstrophe not to add a reference: the parent takes over the one from
    // xmpp_stanza_new, and the returned handle counts on the root instead.
    xmpp_stanza_add_child_ex(node_, c, 0);
    return XmlElement(c, root_, false);
}

std::string XmlElement::text() const {
    char* t = xmpp_stanza_get_text(node_);
    if (!t) return {};
    std::string out(t);
    // The text was allocated for the caller by the stanza's context, so it has to be freed through
    // that same context.
    xmpp_free(xmpp_stanza_get_context(node_), t);
    return out;
}

void XmlElement::setText(std::string_view text) {
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(node_); c; c = xmpp_stanza_get_next(c)) {
        if (xmpp_stanza_is_text(c)) {
            // The length is passed along, so the view needs no terminating NUL.
            xmpp_stanza_set_text_with_size(c, text.data(), text.size());
            return;
        }
    }
    xmpp_stanza_t* t = xmpp_stanza_new(xmpp_stanza_get_context(node_));
    if (!t) throw std::bad_alloc();
    xmpp_stanza_set_text_with_size(t, text.data(), text.size());
    xmpp_stanza_add_child_ex(node_, t, 0);
}

std::string XmlElement::body() const {
    const auto b = child("body");
    return b ? b->text() : std::string();
}

void XmlElement::setBody(std::string_view text) {
    auto b = child("body");
    // b is a handle on the node inside this tree, whether found or just added, so setting its text
    // changes this element.
    if (!b) b = addChild("body");
    b->setText(text);
}

std::string XmlElement::toString() const {
    char* buf = nullptr;
    std::size_t len = 0;
    // A failure to render gives the empty string, which no rendered element can be.
    if (xmpp_stanza_to_text(node_, &buf, &len) != XMPP_EOK || !buf) return {};
    std::string out(buf, len);
    xmpp_free(xmpp_stanza_get_context(node_), buf);
    return out;
}

} // namespace platform
