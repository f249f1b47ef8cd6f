#include "kivo/TNullString.h"

#include "kivo/CCPString.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1String.h"
#include "kivo/CUTF16String.h"
#include "kivo/CUTF32String.h"
#include "kivo/CUTF8String.h"
#include "kivo/CWCharString.h"

#include <type_traits>

namespace kivo {

namespace {

// Long enough to terminate text of every unit width.
alignas(4) const unsigned char kZeros[4] = {0, 0, 0, 0};

} // namespace

template <class Unit, class Kind>
P<IString> TNullString<Unit, Kind>::create() {
    const Unit* zeros = reinterpret_cast<const Unit*>(kZeros);
    // Measured and counted from the zeros, copied: the object owns a buffer
    // that holds only the terminator.
    if constexpr (std::is_same<Kind, CLatin1String>::value || std::is_same<Kind, CUTF32String>::value)
        return P<IString>::takeOver(new TNullString(zeros, -1, CString::kCopy));
    else
        return P<IString>::takeOver(new TNullString(zeros, -1, -1, CString::kCopy));
}

template <class Unit, class Kind>
P<IString> TNullString<Unit, Kind>::getInstance() {
    static char key;
    P<CGlobalObjFactory> factory(&CGlobalObjFactory::getFactory());
    return factory->getInstance<IString>(&key, &create);
}

template class TNullString<char, CLatin1String>;
template class TNullString<unsigned char, CCPString>;
template class TNullString<unsigned char, CUTF8String>;
template class TNullString<unsigned char, CUTF16String>;
template class TNullString<unsigned int, CUTF32String>;
template class TNullString<wchar_t, CWCharString>;

} // namespace kivo
