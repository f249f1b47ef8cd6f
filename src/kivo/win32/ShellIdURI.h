// "shellid" URIs: an item-id list as URI text, so that every shell item,
// also one without a file-system path, travels through the URI interfaces.
// Each item id is a "/" and the lower-case hexadecimal text of its bytes
// after the size field; the shell root is "shellid:/". Nothing else in the
// library writes or reads that text.
#pragma once

#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

class CItemIDList;

// The "shellid" URI of list; a folder's ends with "/". A null pointer, a
// null and an empty list all give "shellid:/".
P<IURI> createShellIdURI(const CItemIDList* list, bool isFolder);

// The list a "shellid" URI names; the shell root gives the null state.
// Raises CURITypeNotSupportedError for another scheme, CURIFormatError for a
// path that does not begin with "/" and CParseError for a bad hex digit.
P<CItemIDList> parseShellIdURI(const IURI* uri);

} // namespace win32
} // namespace kivo
