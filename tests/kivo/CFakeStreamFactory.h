// A stream factory of the test's making: it notes every try form asked,
// under its own name, and answers one stream (cast to the kind asked), null,
// or a failure.
#pragma once

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/Cast.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <string>
#include <vector>

namespace kivotest {

// Every try form ends in answer, which journals, fails or casts. Every open form calls the try
// form of the same kind and passes the result to openedOrNotFound, so an open call shows in the
// journal under the try name, for example "S: tryOpenInStream" for openInStream on a factory named
// "S".
class CFakeStreamFactory : public kivo::CObject, public virtual kivo::IStreamFactory {
public:
    // Entries "name: operation" in the order asked, shared among factories.
    CFakeStreamFactory(std::string name, std::vector<std::string>* calls) : m_name(std::move(name)), m_calls(calls) {}

    // What every try form answers from now on.
    void answerWith(kivo::IBase* stream) { m_stream = stream; }
    // The text is copied and an empty one counts as no failure, so failWith("") switches failing
    // off again. While a failure is set it wins over the stream given to answerWith. The message
    // must not be null, since it is assigned to a std::string.
    void failWith(const char* message) { m_failure = message; }

    // The share mode is dropped here: the journal shows which form was asked, but not with which
    // mode.
    kivo::P<kivo::IInStream> tryOpenInStream(const kivo::IURI& uri, int32_t shareMode) override {
        return answer<kivo::IInStream>("tryOpenInStream", uri);
    }
    // Adds no journal entry of its own; the one entry comes from the try form. A failure set with
    // failWith is thrown there, before openedOrNotFound runs.
    kivo::P<kivo::IInStream> openInStream(const kivo::IURI& uri, int32_t shareMode) override {
        return kivo::openedOrNotFound(tryOpenInStream(uri, shareMode), uri);
    }

    kivo::P<kivo::IResetableInStream> tryOpenResetableInStream(const kivo::IURI& uri, int32_t shareMode) override {
        return answer<kivo::IResetableInStream>("tryOpenResetableInStream", uri);
    }
    kivo::P<kivo::IResetableInStream> openResetableInStream(const kivo::IURI& uri, int32_t shareMode) override {
        return kivo::openedOrNotFound(tryOpenResetableInStream(uri, shareMode), uri);
    }

    kivo::P<kivo::ISeekableInStream> tryOpenSeekableInStream(const kivo::IURI& uri, int32_t shareMode) override {
        return answer<kivo::ISeekableInStream>("tryOpenSeekableInStream", uri);
    }
    kivo::P<kivo::ISeekableInStream> openSeekableInStream(const kivo::IURI& uri, int32_t shareMode) override {
        return kivo::openedOrNotFound(tryOpenSeekableInStream(uri, shareMode), uri);
    }

    // Share mode, creation and deleteOnClose are accepted to match the interface and then ignored,
    // so a test can't check them through this fake.
    kivo::P<kivo::IOutStream> tryOpenOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return answer<kivo::IOutStream>("tryOpenOutStream", uri);
    }
    kivo::P<kivo::IOutStream> openOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return kivo::openedOrNotFound(tryOpenOutStream(uri, shareMode, creation, deleteOnClose), uri);
    }

    kivo::P<kivo::IResetableOutStream> tryOpenResetableOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return answer<kivo::IResetableOutStream>("tryOpenResetableOutStream", uri);
    }
    kivo::P<kivo::IResetableOutStream> openResetableOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return kivo::openedOrNotFound(tryOpenResetableOutStream(uri, shareMode, creation, deleteOnClose), uri);
    }

    kivo::P<kivo::ISeekableOutStream> tryOpenSeekableOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return answer<kivo::ISeekableOutStream>("tryOpenSeekableOutStream", uri);
    }
    kivo::P<kivo::ISeekableOutStream> openSeekableOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return kivo::openedOrNotFound(tryOpenSeekableOutStream(uri, shareMode, creation, deleteOnClose), uri);
    }

    kivo::P<kivo::IIOStream> tryOpenIOStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return answer<kivo::IIOStream>("tryOpenIOStream", uri);
    }
    kivo::P<kivo::IIOStream> openIOStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return kivo::openedOrNotFound(tryOpenIOStream(uri, shareMode, creation, deleteOnClose), uri);
    }

    kivo::P<kivo::IResetableIOStream> tryOpenResetableIOStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return answer<kivo::IResetableIOStream>("tryOpenResetableIOStream", uri);
    }
    kivo::P<kivo::IResetableIOStream> openResetableIOStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return kivo::openedOrNotFound(tryOpenResetableIOStream(uri, shareMode, creation, deleteOnClose), uri);
    }

    kivo::P<kivo::ISeekableIOStream> tryOpenSeekableIOStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return answer<kivo::ISeekableIOStream>("tryOpenSeekableIOStream", uri);
    }
    kivo::P<kivo::ISeekableIOStream> openSeekableIOStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override {
        return kivo::openedOrNotFound(tryOpenSeekableIOStream(uri, shareMode, creation, deleteOnClose), uri);
    }

private:
    // S is the stream interface of the calling try form. The steps run in a fixed order: journal,
    // failure, stream.
    template <class S>
    kivo::P<S> answer(const char* operation, const kivo::IURI&) {
        // A null journal is allowed and turns the noting off.
        if (m_calls)
            m_calls->push_back(m_name + ": " + operation);
        // Thrown after the entry is written, so a failed request still shows in the journal.
        if (!m_failure.empty())
            throw kivo::CError(kivo::String(m_failure.c_str()), kivo::String("Error"));
        // Each call starts from the same held object rather than a fresh stream, so a stream that
        // one caller has read or written reaches the next caller in that state.
        return kivo::cast<S>(m_stream.get());
    }

    std::string m_name;
    // Not owned: the vector must outlive the factory. Several factories may point at one vector,
    // which then shows the order of requests across them.
    std::vector<std::string>* m_calls;
    // Keeps the stream alive between calls, until answerWith replaces it or the factory goes.
    kivo::P<kivo::IBase> m_stream;
    // Empty means that requests don't fail.
    std::string m_failure;
};

} // namespace kivotest
