/*
 * Implements the array as a thin layer over one element store. Changes, searches and indexed reads
 * go through a TArrayOperations object that operations() makes for the call, while the counts are
 * read from the store directly. Enumerators are handed that same store, so nothing is copied to
 * create one. An index of -1 has a meaning of its own: indexOf gives it for an absent object, and
 * addAll passes it to insert at the end.
 */
#include "kivo/CArray.h"

#include "kivo/CArrayConstEnum.h"
#include "kivo/CArrayEnum.h"
#include "kivo/Cast.h"

namespace kivo {

namespace {

// Adapts nextMutable to the plain function that insertAll takes; next would give a const pointer,
// which the store of P<IBase> cannot hold.
P<IBase> takeMutable(IEnum* elements) {
    return elements->nextMutable();
}

} // namespace

CArray::CArray() : m_elements(Store::create()) {}

P<CArray> CArray::create() {
    return make<CArray>();
}

P<IArray> createArray() {
    return CArray::create();
}

// Built anew for each call, so nothing but the store carries over from one operation to the next.
TArrayOperations<P<IBase>> CArray::operations() const {
    return TArrayOperations<P<IBase>>(*m_elements, this, "CArray");
}

void CArray::add(IBase* obj) {
    operations().add(obj);
}

void CArray::addAll(IEnum* elements) {
    operations().insertAll(-1, elements, takeMutable);
}

void CArray::addAll(const IArray* elements) {
    insertAll(-1, elements);
}

void CArray::insert(int32_t index, IBase* obj) {
    operations().insert(index, obj);
}

void CArray::insertAll(int32_t index, IEnum* elements) {
    operations().insertAll(index, elements, takeMutable);
}

void CArray::insertAll(int32_t index, const IArray* elements) {
    // Tells the operation whether the source is this very array, whose store changes while it is
    // being inserted into. The cast brings both sides to the same interface pointer type for the
    // comparison.
    operations().insertAllFrom(index, elements, elements == static_cast<const IArray*>(this));
}

void CArray::insertBefore(const IBase* existing, IBase* obj) {
    operations().insertBefore(existing, obj);
}

void CArray::insertAllBefore(const IBase* existing, IEnum* elements) {
    // If existing is not found, the index is -1, the same one addAll passes, so the elements are
    // appended.
    insertAll(indexOf(existing), elements);
}

void CArray::insertAllBefore(const IBase* existing, const IArray* elements) {
    insertAll(indexOf(existing), elements);
}

bool CArray::remove(const IBase* obj) {
    return operations().remove(obj);
}

void CArray::removeAt(int32_t index) {
    operations().removeAt(index);
}

void CArray::removeAll(IEnum* elements) {
    if (!elements)
        return;
    // The pointer returned by nextMutable lives until the end of the statement and so holds the
    // object while remove runs. An element delivered twice leads to two remove calls.
    while (elements->hasMore())
        remove(elements->nextMutable());
}

void CArray::removeAll(const IArray* elements) {
    if (!elements)
        return;
    // Runs from the end so that, when elements is this array and each call takes out one entry, i
    // stays inside the shrinking count.
    for (int32_t i = elements->getCount() - 1; i >= 0; --i)
        remove(elements->get(i));
}

void CArray::clear() {
    operations().clear();
}

void CArray::place(int32_t index, IBase* obj) {
    operations().place(index, obj);
}

void CArray::moveElement(int32_t to, int32_t from) {
    operations().moveElement(to, from);
}

int32_t CArray::indexOf(const IBase* obj) const {
    return operations().indexOf(0, obj);
}

int32_t CArray::indexOf(int32_t firstIndex, const IBase* obj) const {
    return operations().indexOf(firstIndex, obj);
}

void CArray::setCount(int32_t n) {
    operations().setCount(n);
}

int32_t CArray::getCount() const {
    return m_elements->getCount();
}

IBase* CArray::get(int32_t index) const {
    return operations().get(index, "get");
}

void CArray::set(int32_t index, IBase* obj) {
    operations().set(index, obj);
}

int32_t CArray::size() const {
    return m_elements->getCount();
}

P<IEnum> CArray::createEnum() const {
    // The second argument is the direction; the reverse variants differ only in passing true.
    return make<CEnum>(m_elements.get(), false);
}

P<IConstEnum> CArray::createConstEnum() const {
    return make<CConstEnum>(m_elements.get(), false);
}

P<IEnum> CArray::createReverseEnum() const {
    return make<CEnum>(m_elements.get(), true);
}

P<IConstEnum> CArray::createReverseConstEnum() const {
    return make<CConstEnum>(m_elements.get(), true);
}

bool CArray::contains(const IBase* obj) const {
    return indexOf(obj) != -1;
}

bool CArray::isEmpty() const {
    return m_elements->getCount() == 0;
}

void CArray::removeAllElements() {
    operations().clear();
}

void CArray::trimToSize() {
    operations().trimToSize();
}

IBase* CArray::at(int32_t index) const {
    return operations().get(index, "at");
}

void CArray::sort(CompareFunction compare, void* context) {
    // The function receives the addresses of the stored P<IBase> pointers, not of the objects, so
    // it has to go through the pointer to reach an element. The context is passed on untouched.
    operations().sort([compare, context](const P<IBase>& a, const P<IBase>& b) {
        return compare(&a, &b, context);
    });
}

void CArray::sort(bool ascending) {
    operations().sortComparable(ascending);
}

} // namespace kivo
