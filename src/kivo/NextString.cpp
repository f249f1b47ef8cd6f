#include "kivo/NextString.h"

#include "kivo/IString.h"

namespace kivo {

P<IString> nextString(const P<IEnum>& elements) {
    P<IBase> element = elements->nextMutable();
    return dynamic_cast<IString*>(element.get());
}

P<IString> nextString(const P<IConstEnum>& elements) {
    PC<IBase> element = elements->next();
    // Strings never change after construction, so handing one out mutable is safe.
    return const_cast<IString*>(dynamic_cast<const IString*>(element.get()));
}

} // namespace kivo
