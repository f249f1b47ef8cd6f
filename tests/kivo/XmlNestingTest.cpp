/*
 * Checks a scan of raw XML text that gives the line of the first element nested deeper than a
 * limit, or 0 when there is none. A table pins down single rules of the scan. A second test parses
 * documents with TinyXML, measures the depth of the resulting tree and holds the scan to the same
 * depth, so that the two readings of the markup cannot drift apart.
 */
#include "kivo/XmlNesting.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

using namespace kivo;

namespace {

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct Case {
    const char* what;
    std::string text;
    int32_t maxDepth;
    int32_t line;
};

TEST(XmlNestingTest, FindsTheFirstElementDeeperThanTheLimitAsTinyXmlReadsElements) {
    const Case cases[] = {
        {"empty text", "", 1, 0},
        {"a root at the limit", "<a></a>", 1, 0},
        {"a child beyond it", "<a><b></b></a>", 1, 1},
        {"the line of the deeper start tag", "<a>\n\n<b/>\n</a>", 1, 3},
        {"CR LF as one line break", "<a>\r\n\r<b/>", 1, 3},
        {"siblings do not nest", "<a><b></b><c/><d x='1' /></a>", 2, 0},
        {"empty-element tags close their level", repeated("<a/>", 5) + "<b><c/></b>", 2, 0},
        {"end tags close theirs", "<a><b></b></a><a><b></b></a>", 2, 0},
        {"end tags of any name", "<a><b></x></y><c><d/></c>", 2, 0},
        {"elements in comments", "<a><!-- <b><c><d> --></a>", 1, 0},
        {"elements in CDATA", "<a><![CDATA[<b><c>]]></a>", 1, 0},
        {"elements in a declaration, an instruction and a DOCTYPE",
         "<?xml version='1.0'?><?pi <b>?><!DOCTYPE a><a></a>", 1, 0},
        {"'>' and '/>' in quoted attribute values", "<a x='>' y=\"/>\"><b/></a>", 1, 1},
        {"'/' before '>' only when it ends the tag", "<a x=\"/\"><b/></a>", 1, 1},
        {"names starting with '_' or bytes beyond ASCII", "<_a><\xC3\xA9/></_a>", 1, 1},
        {"a '<' before no name opens nothing", "<a>< b><c/></a>", 1, 1},
        {"nor does what follows it up to the next '>'", "<a><<c/></a>", 1, 0},
        {"deep nesting after a comment holding '-->' late", "<!-- <a> -- > --><a><b/></a>", 1, 1},
        {"a text cut inside a quoted value", "<a x='>", 0, 1},
        {"100,000 levels", repeated("<a>", 100000), 512, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineOfXmlElementDeeperThan(c.text.c_str(), c.maxDepth), c.line) << c.what;
}

// The deepest element of a parsed document, walked without recursion.
int32_t depthOf(const TiXmlNode* root) {
    int32_t deepest = 0;
    // The document node enters at 0, so that its root element gets 1, as in the scan. The stack
    // lives on the heap, so deep trees do not use up the call stack.
    std::vector<std::pair<const TiXmlNode*, int32_t>> open{{root, 0}};
    while (!open.empty()) {
        auto [node, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
            open.push_back({child, depth + 1});
    }
    return deepest;
}

// The count never falls short of the depth TinyXML builds.
TEST(XmlNestingTest, CountsAtLeastTheLevelsTinyXmlReads) {
    const char* documents[] = {
        "<a><b x='>'><c y=\"/>\"/></b></a>",
        "<a><!-- <b> --><c><![CDATA[<d>]]><e/></c></a>",
        "<?xml version='1.0'?><!DOCTYPE a><a><b><c/></b><b/></a>",
        "<a>text<b>more<c>and</c>more</b>text</a>",
        "<a x=unquoted><b/></a>",
        "<a><b /><c></c ></a>",
    };
    for (const char* text : documents) {
        TiXmlDocument document;
        document.Parse(text);
        // A document that fails to parse could leave a partial tree, whose depth would say nothing
        // about the text.
        ASSERT_FALSE(document.Error()) << text;
        const int32_t depth = depthOf(&document);
        // The two limits together fix the count: "<a><b /><c></c ></a>" has depth 2, so a limit of
        // 1 must be exceeded and a limit of 2 must not.
        EXPECT_NE(lineOfXmlElementDeeperThan(text, depth - 1), 0) << text;
        EXPECT_EQ(lineOfXmlElementDeeperThan(text, depth), 0) << text;
    }
}

} // namespace
