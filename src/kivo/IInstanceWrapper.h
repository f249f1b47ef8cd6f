// What a handle of the exported interface points to: an object handle or a
// string handle. Not a counted object; the host destroys it exactly once.
#pragma once

namespace kivo {

class IInstanceWrapper {
public:
    virtual ~IInstanceWrapper() {}
    // Deletes the handle.
    virtual void destroy() { delete this; }
};

} // namespace kivo
