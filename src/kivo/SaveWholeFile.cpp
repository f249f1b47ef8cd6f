#include "kivo/SaveWholeFile.h"

#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CStreamError.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IURI.h"
#include "kivo/win32/FileReplacement.h"

namespace kivo {

namespace {

constexpr int32_t kShareNone = 0;
constexpr int32_t kOpenExisting = 1;
constexpr int32_t kCreateAlways = 2;

// The errors of opening and writing the new file as writing the target
// itself would have raised them.
void writeReplacement(const IURI& target, const IURI& replacement, const std::function<void(IOutStream&)>& write) {
    try {
        P<IOutStream> output = openOutStream(replacement, kShareNone, kCreateAlways, false);
        write(*output);
        output->flush();
        output->close();
    } catch (const CFileNotFoundError&) {
        throw CFileNotFoundError(&target);
    } catch (const CFileAccessDeniedError&) {
        throw CFileAccessDeniedError(&target);
    } catch (const CStreamError& error) {
        String named = replacement.toString();
        if (error.getMessage()->indexOf(*named, 0).isEnd())
            throw;
        throw CStreamError(error.getMessage().replace(named, target.toString()), &target);
    }
}

} // namespace

void saveWholeFile(const IURI& target, const std::function<void(IOutStream&)>& write) {
    try {
        openOutStream(target, kShareNone, kOpenExisting, false)->close();
    } catch (const CFileNotFoundError&) {
        // No target yet; a missing folder shows when the new file is made.
    }
    P<IURI> replacement = win32::replacementFileFor(target);
    try {
        writeReplacement(target, *replacement, write);
    } catch (...) {
        win32::removeFile(*replacement);
        throw;
    }
    win32::replaceFile(target, *replacement);
}

} // namespace kivo
