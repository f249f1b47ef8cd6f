// A volume whose every operation fails with a CError of a known message, for
// tests of what callers make of a failing volume.
#pragma once

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IURI.h"

namespace kivo {
namespace test {

class CFailingFileSystemVolume : public CObject, public virtual IFileSystemVolume {
public:
    static const wchar_t* message() { return L"The volume is out of reach."; }
    static const wchar_t* type() { return L"Test error"; }

    String getId() override { fail(); }
    String getLabel() override { fail(); }
    P<IConstEnum> getMountURIEnum() override { fail(); }
    uint64_t getFreeSpace() override { fail(); }
    String getDeviceName() override { fail(); }
    String getPhysicalSerialNumber(const IURI*) override { fail(); }

private:
    [[noreturn]] static void fail() { throw CError(String(message()), String(type())); }
};

} // namespace test
} // namespace kivo
