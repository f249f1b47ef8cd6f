#include "kivo/SaveWholeFile.h"

#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CException.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CStreamError.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IURI.h"
#include "kivo/win32/FileReplacement.h"

namespace kivo {

namespace {

constexpr int32_t kShareNone = 0;
constexpr int32_t kCreateAlways = 2;

void writeTo(IOutStream& output, const std::function<void(IOutStream&)>& write) {
    write(output);
    output.flush();
    output.close();
}

// The errors of writing the new file as writing the target itself would
// have raised them.
void writeReplacement(const IURI& target, IOutStream& output, const IURI& replacement,
                      const std::function<void(IOutStream&)>& write) {
    try {
        writeTo(output, write);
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

void writeInPlace(const IURI& target, const std::function<void(IOutStream&)>& write) {
    P<IOutStream> output;
    try {
        output = openOutStream(target, kShareNone, kCreateAlways, false);
    } catch (const CFileError&) {
        throw;
    } catch (const CException&) {
        // A file someone opened meanwhile refuses as the save's first open does.
        win32::requireSoleAccess(target);
        throw;
    }
    writeTo(*output, write);
}

} // namespace

void saveWholeFile(const IURI& target, const std::function<void(IOutStream&)>& write) {
    win32::requireSoleAccess(target);
    win32::SavePlace place = win32::savePlaceOf(target);
    if (!place.replaceable) {
        writeInPlace(target, write);
        return;
    }
    P<IURI> replacement = win32::replacementFileFor(*place.file);
    P<IOutStream> output;
    try {
        output = openOutStream(*replacement, kShareNone, kCreateAlways, false);
    } catch (const CFileNotFoundError&) {
        throw CFileNotFoundError(&target);
    } catch (const CFileAccessDeniedError&) {
        // A folder that refuses new files may still let its file be written.
        writeInPlace(target, write);
        return;
    }
    try {
        writeReplacement(target, *output, *replacement, write);
    } catch (...) {
        output = nullptr;
        win32::removeFile(*replacement);
        throw;
    }
    bool replaced;
    try {
        replaced = win32::replaceFile(*place.file, *replacement);
    } catch (const CFileAccessDeniedError&) {
        throw CFileAccessDeniedError(&target);
    }
    // Held by a handle that neither reads nor writes it throughout: the
    // file may still be written.
    if (!replaced)
        writeInPlace(target, write);
}

} // namespace kivo
