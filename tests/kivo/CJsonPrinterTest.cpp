#include "kivo/CJsonPrinter.h"

#include "kivo/CJsonParser.h"
#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt32.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/CVariantUInt64.h"
#include "kivo/Cast.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kivo;
using kivo::test::wideText;

namespace {

// A node class the printer does not know.
class COtherNode : public CObject, public virtual IVariant {
public:
    String asString() const override { return String("other"); }
    P<IVariant> clone() const override { return P<IVariant>(make<COtherNode>()); }
};

std::wstring printed(const IVariant* node, bool pretty = false) {
    return wideText(make<CJsonPrinter>(pretty)->print(node));
}

// The root map of the example: a holding the array 1, 2 and b an empty map.
P<CVariantMap> exampleTree() {
    P<CVariantArray> numbers = make<CVariantArray>();
    numbers->add(make<CVariantInt64>(1).get());
    numbers->add(make<CVariantInt64>(2).get());
    P<CVariantMap> root = make<CVariantMap>();
    root->set(String("b"), make<CVariantMap>().get());
    root->set(String("a"), numbers.get());
    return root;
}

TEST(CJsonPrinterTest, PrettyAndCompactFormsOfANestedTree) {
    P<CVariantMap> tree = exampleTree();
    EXPECT_EQ(printed(tree.get(), true), L"{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t],\n\t\"b\": {\n\n\t}\n}");
    EXPECT_EQ(printed(tree.get(), false), L"{\"a\":[1,2],\"b\":{}}");
}

TEST(CJsonPrinterTest, EmptyContainersAtTheRoot) {
    EXPECT_EQ(printed(make<CVariantMap>().get(), false), L"{}");
    EXPECT_EQ(printed(make<CVariantMap>().get(), true), L"{\n\n}");
    EXPECT_EQ(printed(make<CVariantArray>().get(), false), L"[]");
    EXPECT_EQ(printed(make<CVariantArray>().get(), true), L"[\n\n]");
}

TEST(CJsonPrinterTest, OnlyTheSevenEscapesAreWritten) {
    const wchar_t raw[] = L"\\\"\b\f\n\r\t/\x01\u00e9";
    P<CVariantString> node = make<CVariantString>(String::fromWChar(raw, 10));
    EXPECT_EQ(printed(node.get()), L"\"\\\\\\\"\\b\\f\\n\\r\\t/\x01\u00e9\"");

    P<CVariantMap> map = make<CVariantMap>();
    map->setInt64(String("a\"b"), 1);
    EXPECT_EQ(printed(map.get()), L"{\"a\\\"b\":1}");
}

TEST(CJsonPrinterTest, NumbersBooleansAndNull) {
    struct Case {
        P<IVariant> node;
        const wchar_t* text;
    };
    const Case cases[] = {
        {make<CVariantDouble>(100.0), L"100"},
        {make<CVariantDouble>(0.5), L"0.5"},
        {make<CVariantDouble>(3.14159265), L"3.14159"},
        {make<CVariantDouble>(1234567.0), L"1.23457e+006"},
        {make<CVariantDouble>(std::numeric_limits<double>::quiet_NaN()), L"null"},
        {make<CVariantDouble>(-std::numeric_limits<double>::infinity()), L"null"},
        {make<CVariantInt64>(-9223372036854775807LL - 1), L"-9223372036854775808"},
        {make<CVariantInt32>(-7), L"-7"},
        {make<CVariantUInt64>(42u), L"42"},
        {make<CVariantBoolean>(true), L"true"},
        {make<CVariantBoolean>(false), L"false"},
        {make<CVariantNull>(), L"null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.node.get()), c.text) << c.text;
}

TEST(CJsonPrinterTest, AnUnknownNodeOrNoNodeGivesTheNullString) {
    EXPECT_TRUE(make<CJsonPrinter>(true)->print(nullptr)->isNull());
    EXPECT_TRUE(make<CJsonPrinter>(true)->print(make<COtherNode>().get())->isNull());
    P<CVariantArray> list = make<CVariantArray>();
    list->add(make<COtherNode>().get());
    list->add(make<CVariantInt64>(1).get());
    EXPECT_EQ(printed(list.get()), L"[,1]");
}

TEST(CJsonPrinterTest, APrinterPrintsSeveralTreesInTurn) {
    P<CJsonPrinter> printer = make<CJsonPrinter>(true);
    P<CVariantMap> tree = exampleTree();
    String first = printer->print(tree.get());
    EXPECT_EQ(wideText(printer->print(tree.get())), wideText(first));
}

TEST(CJsonPrinterTest, WholeDoublesReadBackAsIntegersAndOthersAsDoubles) {
    P<CVariantMap> map = make<CVariantMap>();
    map->setDouble(String("whole"), 100.0);
    map->setDouble(String("half"), 0.5);
    map->setDouble(String("big"), 1234567.0);
    P<IVariant> back = make<CJsonParser>()->parse(make<CJsonPrinter>(true)->print(map.get()));
    P<CVariantMap> read(cast<CVariantMap>(back.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getInt64(String("whole"), 0), 100);
    EXPECT_EQ(read->getDouble(String("half"), 0.0), 0.5);
    EXPECT_EQ(read->getDouble(String("big"), 0.0), 1234570.0);
}

} // namespace
