/*
 * Supplies the default cast rule and text form of library objects, and a process-wide cache of
 * readable class names behind typeName.
 */
#include "kivo/CObject.h"

#include "kivo/String.h"

#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace kivo {

bool CObject::resolveCast(const std::type_info&, IBase**, CastCandidate**) const {
    return true;
}

String CObject::toString() const {
    return String(typeName(typeid(*this))) + " object";
}

const char* typeName(const std::type_info& type) {
    // Demangled names are kept for the life of the process, so callers may
    // wrap them without copying.
    static std::mutex lock;
    // Allocated once and not deleted, so names stay valid even during static destruction. Map
    // nodes do not move on insertion, which keeps earlier c_str pointers good.
    static std::map<const std::type_info*, std::string>* names =
        new std::map<const std::type_info*, std::string>();
    std::lock_guard<std::mutex> guard(lock);
    auto found = names->find(&type);
    if (found != names->end())
        return found->second.c_str();
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails.
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return names->emplace(&type, std::move(name)).first->second.c_str();
}

} // namespace kivo
