/*
 * Composes the message of a PortAudio failure through CStringFormat, and for an unanticipated host
 * error wraps that message in a longer one with the host interface's details.
 */
#include "kivo/media/win32/CPortaudioException.h"

#include "kivo/CStringFormat.h"
#include "kivo/media/win32/PortAudioFunctions.h"

namespace kivo {
namespace media {
namespace win32 {

CPortaudioException::CPortaudioException(PaError code) : CMediaException(String(nullptr)), m_code(code) {
    CStringFormat format(String(L"%s (%d)"));
    format.doString(String::fromCodePage(portAudio().getErrorText(code)));
    format.doInt(code, true);
    String message = format.toString();
    // PortAudio's last host error describes this failure only under this code; after any other it
    // may be left over from an earlier call.
    if (code == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = portAudio().getLastHostErrorInfo();
        String text(nullptr);
        if (host && host->errorText)
            text = String::wideFromUTF8(reinterpret_cast<const unsigned char*>(host->errorText), -1);
        CStringFormat hostFormat(String(L"%s\nHostErrorInfo:\nApiType: %d\nErrorCode: %d\nErrorText: %s"));
        hostFormat.doString(message);
        // Without a host record the numbers become 0 and the text stays null, so the message is
        // still built.
        hostFormat.doInt(host ? host->hostApiType : 0, true);
        hostFormat.doInt(host ? host->errorCode : 0, true);
        hostFormat.doString(text);
        message = hostFormat.toString();
    }
    setMessage(message);
}

} // namespace win32
} // namespace media
} // namespace kivo
