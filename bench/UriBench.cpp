// Parsing and printing URIs against the system's own URI parser (urlmon's
// CreateUri), over the same 100,000 varied URI texts.
#ifndef _WIN32_IE
#define _WIN32_IE 0x0700
#endif

#include "Bench.h"

#include "kivo/CURI.h"
#include "kivo/String.h"

#include <windows.h>
#include <urlmon.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds one fixed list of URI texts and runs it through the library's parser and through urlmon,
// first for parsing and printing alone, then with the single parts read as well. texts() makes the
// list on its first call and returns the same one afterwards, so the four bodies share their input
// and only the first pays for building it.
constexpr int kURIs = 100000;

// Absolute URIs of the kinds the library meets: local files with spaces,
// escapes and non-ASCII names, web addresses with user, port, query and
// fragment, dot segments, device URIs with a fragment.
const std::vector<std::wstring>& texts() {
    static const std::vector<std::wstring> all = [] {
        static const wchar_t* const schemes[] = {L"file", L"http", L"https", L"ftp", L"wpd"};
        static const wchar_t* const hosts[] = {L"", L"example.com", L"ann@host.example:8080",
                                               L"192.168.0.12", L"media.local:21"};
        static const wchar_t* const folders[] = {L"C:/Users/ann/Pictures", L"docs/2024",
                                                 L"a/b/../c", L"Caf\u00E9/M\u00FCnchen",
                                                 L"shared%20files/new", L"DCIM/100CANON"};
        static const wchar_t* const files[] = {L"report.pdf", L"IMG_0042.JPG", L"index.html",
                                               L"notes%20(1).txt", L"\u65E5\u672C.txt",
                                               L"archive.tar.gz", L""};
        // "%2541" is an escaped percent sign followed by 41: decoded once it gives "%41", and only
        // a second decoding would turn it into "A".
        static const wchar_t* const tails[] = {L"", L"?q=kivo&page=2", L"#section-3",
                                               L"?v=%2541#top", L"#device1", L"?a=1&b=%C3%A9"};
        std::vector<std::wstring> made;
        made.reserve(kURIs);
        // The fixed start value gives the same texts in every run of the program.
        uint32_t state = 12345;
        auto pick = [&state](int count) {
            // The unsigned product wraps at 32 bits by design. The choice comes from the upper
            // half because the low bits of such a generator repeat after short periods. The first
            // state is 3554416254; shifted by 16 it is 54236, and modulo 5 that picks 1, "http".
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 16) % static_cast<uint32_t>(count));
        };
        for (int i = 0; i < kURIs; ++i) {
            std::wstring text = schemes[pick(5)];
            text += L"://";
            text += hosts[pick(5)];
            text += L'/';
            text += folders[pick(6)];
            text += L'/';
            // Numbers run from 0 to 976 and start again, so each turns up 102 or 103 times in the
            // list.
            text += std::to_wstring(i % 977);
            text += L'/';
            text += files[pick(7)];
            text += tails[pick(6)];
            made.push_back(text);
        }
        return made;
    }();
    return all;
}

KIVO_BENCHMARK({"parse and print 100000 URIs", "urlmon CreateUri + GetAbsoluteUri",
    [] {
        for (const std::wstring& text : texts()) {
            kivo::P<kivo::CURI> uri = kivo::CURI::create(kivo::String(text.c_str()));
            kivo::String printed = uri->toString();
            bench::keep(printed.get());
        }
    },
    [] {
        for (const std::wstring& text : texts()) {
            IUri* uri = nullptr;
            // A refused text leaves no object to release, and drops out of the baseline's work
            // while the library's loop still handles it; the message makes that visible.
            if (FAILED(CreateUri(text.c_str(), Uri_CREATE_ALLOW_RELATIVE, 0, &uri))) {
                std::fprintf(stderr, "CreateUri refused a text\n");
                continue;
            }
            BSTR printed = nullptr;
            uri->GetAbsoluteUri(&printed);
            bench::keep(printed);
            // The caller owns the returned BSTR and the IUri, so both are given back in each
            // round. SysFreeString accepts null.
            SysFreeString(printed);
            uri->Release();
        }
    }});

// The same, also reading the scheme, host, path, query and fragment of each.
KIVO_BENCHMARK({"parse, read parts, print 100000 URIs", "urlmon CreateUri + Get* + GetAbsoluteUri",
    [] {
        for (const std::wstring& text : texts()) {
            kivo::P<kivo::CURI> uri = kivo::CURI::create(kivo::String(text.c_str()));
            bench::keep(uri->getScheme().get());
            bench::keep(uri->getHost().get());
            bench::keep(uri->getPath().get());
            bench::keep(uri->getQuery().get());
            bench::keep(uri->getFragment().get());
            kivo::String printed = uri->toString();
            bench::keep(printed.get());
        }
    },
    [] {
        for (const std::wstring& text : texts()) {
            IUri* uri = nullptr;
            // Refused texts are skipped here without a message.
            if (FAILED(CreateUri(text.c_str(), Uri_CREATE_ALLOW_RELATIVE, 0, &uri)))
                continue;
            // The six getters share one signature, so a table of member pointers can drive them.
            // The calling convention is part of the pointer type and must match on 32-bit x86.
            // GetAbsoluteUri comes last, as toString() does in the library's body.
            HRESULT (STDMETHODCALLTYPE IUri::*getters[])(BSTR*) = {
                &IUri::GetSchemeName, &IUri::GetHost, &IUri::GetPath, &IUri::GetQuery,
                &IUri::GetFragment, &IUri::GetAbsoluteUri};
            for (auto getter : getters) {
                // Reset for each getter, so that a call that sets nothing can't lead to freeing
                // the previous string twice.
                BSTR part = nullptr;
                (uri->*getter)(&part);
                bench::keep(part);
                SysFreeString(part);
            }
            uri->Release();
        }
    }});

} // namespace
