// How deep the elements of an XML text nest, found without recursion, so
// that a text nested too deep for TinyXML's recursive reading can be refused
// before TinyXML sees it. Levels are counted as TinyXML reads elements: a
// start tag opens one, an end tag or an empty-element tag closes it;
// comments, CDATA sections, declarations, processing instructions and
// document-type declarations open none, and quoted attribute values may hold
// any character. Where TinyXML would stop at a fault the count may go on,
// and only ever counts more levels than TinyXML would reach.
#pragma once

#include <cstdint>

namespace kivo {

// The line, counted from 1 as TinyXML counts it, of the first start tag that
// opens a level deeper than maxDepth in the NUL-terminated text; 0 when none does.
int32_t lineOfXmlElementDeeperThan(const char* text, int32_t maxDepth);

} // namespace kivo
