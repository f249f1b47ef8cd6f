/*
 * Implements the array as thin calls on a TArrayOperations that operations() builds anew for each
 * call over the element store. The counting methods read the store directly, and the
 * insertAllBefore overloads turn the existing element into an index with indexOf and carry on in
 * insertAll. Insertions from an enumerator pass takeConst along, through which the template draws
 * its elements. What lasts between calls is held in m_elements.
 */
#include "kivo/CConstArray.h"

#include "kivo/CConstArrayConstEnum.h"

namespace kivo {

namespace {

// Tells the template how to draw one element. Each call advances the enumerator, and the counted
// result holds the element while it is handed over.
PC<IBase> takeConst(IConstEnum* elements) {
    return elements->next();
}

} // namespace

CConstArray::CConstArray() : m_elements(Store::create()) {}

P<CConstArray> CConstArray::create() {
    return make<CConstArray>();
}

P<IConstArray> createConstArray() {
    return CConstArray::create();
}

// Can be const because it only reads the pointer m_elements; the store behind it stays writable,
// so reading and modifying methods share this helper.
TArrayOperations<PC<IBase>> CConstArray::operations() const {
    return TArrayOperations<PC<IBase>>(*m_elements, this, "CConstArray");
}

void CConstArray::add(const IBase* obj) {
    operations().add(obj);
}

void CConstArray::addAll(IConstEnum* elements) {
    operations().insertAll(-1, elements, takeConst);
}

void CConstArray::insert(int32_t index, const IBase* obj) {
    operations().insert(index, obj);
}

void CConstArray::insertAll(int32_t index, IConstEnum* elements) {
    operations().insertAll(index, elements, takeConst);
}

void CConstArray::insertAll(int32_t index, const IConstArray* elements) {
    // The last argument tells the template whether source and destination are the same array. The
    // cast brings this to the interface type, so that like pointers are compared.
    operations().insertAllFrom(index, elements, elements == static_cast<const IConstArray*>(this));
}

void CConstArray::insertAll(int32_t index, const IArray* elements) {
    operations().insertAllFrom(index, elements, false);
}

void CConstArray::insertBefore(const IBase* existing, const IBase* obj) {
    operations().insertBefore(existing, obj);
}

void CConstArray::insertAllBefore(const IBase* existing, IConstEnum* elements) {
    // For an absent element indexOf gives -1, the same index addAll passes, so the new elements
    // then go where addAll would put them.
    insertAll(indexOf(existing), elements);
}

void CConstArray::insertAllBefore(const IBase* existing, const IConstArray* elements) {
    insertAll(indexOf(existing), elements);
}

void CConstArray::insertAllBefore(const IBase* existing, const IArray* elements) {
    insertAll(indexOf(existing), elements);
}

bool CConstArray::remove(const IBase* obj) {
    return operations().remove(obj);
}

void CConstArray::removeAt(int32_t index) {
    operations().removeAt(index);
}

void CConstArray::removeAll(IConstEnum* elements) {
    if (!elements)
        return;
    // Reads the enumeration to its end and does not reset it afterwards.
    while (elements->hasMore())
        remove(elements->next());
}

void CConstArray::clear() {
    operations().clear();
}

void CConstArray::place(int32_t index, const IBase* obj) {
    operations().place(index, obj);
}

void CConstArray::moveElement(int32_t to, int32_t from) {
    operations().moveElement(to, from);
}

int32_t CConstArray::indexOf(const IBase* obj) const {
    return operations().indexOf(0, obj);
}

int32_t CConstArray::indexOf(int32_t firstIndex, const IBase* obj) const {
    return operations().indexOf(firstIndex, obj);
}

int32_t CConstArray::getCount() const {
    return m_elements->getCount();
}

void CConstArray::setCount(int32_t n) {
    operations().setCount(n);
}

int32_t CConstArray::size() const {
    return m_elements->getCount();
}

const IBase* CConstArray::get(int32_t index) const {
    return operations().get(index, "get");
}

void CConstArray::set(int32_t index, const IBase* obj) {
    operations().set(index, obj);
}

P<IConstEnum> CConstArray::createConstEnum() const {
    return make<CConstEnum>(m_elements.get());
}

bool CConstArray::contains(const IBase* obj) const {
    return indexOf(obj) != -1;
}

bool CConstArray::isEmpty() const {
    return m_elements->getCount() == 0;
}

void CConstArray::removeAllElements() {
    operations().clear();
}

void CConstArray::trimToSize() {
    operations().trimToSize();
}

const IBase* CConstArray::at(int32_t index) const {
    return operations().get(index, "at");
}

void CConstArray::sort(CompareFunction compare, void* context) {
    // The callback receives the addresses of the two PC holders, not of the objects, so it must
    // read its arguments as pointers to PC<IBase>.
    operations().sort([compare, context](const PC<IBase>& a, const PC<IBase>& b) {
        return compare(&a, &b, context);
    });
}

void CConstArray::sort(bool ascending) {
    operations().sortComparable(ascending);
}

} // namespace kivo
