/*
 * A manager asks its registered factories in turn to open a store, and these tests record which
 * ones it asks. Each fake factory appends its name and the received mode to one log owned by the
 * fixture, then answers as its test prescribed. A test registers factories through add(), calls
 * open() on the manager, and compares both the result and the log. The log shows what the result
 * alone cannot, namely that the search stopped at the right factory.
 */
#include "kivo/CValueStoreManager.h"

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/IValueStore.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

// A store that holds nothing; the tests only tell stores apart.
class CNoValues : public CObject, public virtual IValueStore {
public:
    // The load methods hand back the caller's default and leave the bool pointer untouched, so
    // nothing may be read from it after a call.
    String loadString(const String&, const String& defaultValue, bool*) override { return defaultValue; }
    int32_t loadInt(const String&, int32_t defaultValue, bool*) override { return defaultValue; }
    P<IValueStore> openSubValueStore(const String&, uint32_t) override { return nullptr; }
    bool hasValue(const String&) override { return false; }
    P<IConstEnum> getSubValueStoreNames() override { return nullptr; }
    void load(IInStream&) override {}
    void store(IOutStream&) override {}
    uint32_t getMode() override { return 0; }
    void storeString(const String&, const String&) override {}
    void storeInt(const String&, int32_t) override {}
    void storeInt64(const String&, int64_t) override {}
    void storeBool(const String&, bool) override {}
    void storeDouble(const String&, double) override {}
    void storeBinary(const String&, const IMemoryBlock&) override {}
    void storeBinary(const String&, const void*, uint32_t) override {}
    int64_t loadInt64(const String&, int64_t defaultValue, bool*) override { return defaultValue; }
    bool loadBool(const String&, bool defaultValue, bool*) override { return defaultValue; }
    double loadDouble(const String&, double defaultValue, bool*) override { return defaultValue; }
    P<IMemoryBlock> loadBinary(const String&, const P<IMemoryBlock>& defaultValue, bool*) override {
        return defaultValue;
    }
    bool hasSubValueStore(const String&) override { return false; }
    P<IConstEnum> getValueNames() override { return nullptr; }
    void removeValue(const String&) override {}
    void removeSubValueStore(const String&) override {}
    void save() override {}
    void reload() override {}
    void assignTo(IValueStore&) override {}
};

// Notes each open under its name and answers a store, null or a failure.
class CFakeFactory : public CObject, public virtual IValueStoreFactory {
public:
    // kNull stands for a factory that does not serve the URI, kStore for one that does, and
    // kFailure for one that throws.
    enum Answer { kNull, kStore, kFailure };
    // The log is borrowed and must outlive each call to open(). The store is made once here, so
    // that a test can recognise by identity which factory answered.
    CFakeFactory(std::string name, Answer answer, std::vector<std::string>* calls)
        : m_name(std::move(name)), m_answer(answer), m_calls(calls), m_store(make<CNoValues>()) {}

    // Logs before it answers, so a call that ends in an exception leaves its entry too. The URI
    // plays no part in the answer.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override {
        m_calls->push_back(m_name + " " + std::to_string(mode));
        if (m_answer == kFailure)
            throw CError(String("cannot open"));
        return m_answer == kStore ? m_store : nullptr;
    }
    const P<IValueStore>& store() const { return m_store; }

private:
    std::string m_name;
    Answer m_answer;
    std::vector<std::string>* m_calls;
    P<IValueStore> m_store;
};

class CValueStoreManagerTest : public ::testing::Test {
protected:
    // Registers the factory at the end of the manager's order and returns it for tests that later
    // need its store or want to remove it.
    P<CFakeFactory> add(const char* name, CFakeFactory::Answer answer) {
        P<CFakeFactory> factory = make<CFakeFactory>(name, answer, &calls);
        manager->addFactory(factory);
        return factory;
    }

    P<CValueStoreManager> manager = make<CValueStoreManager>();
    P<CURI> uri = CURI::create(String("test:settings"));
    // Destroyed before the manager, as members go in reverse order of declaration. That works
    // because the factories write to the log only in open(). Each test gets a new fixture and so
    // starts with an empty log.
    std::vector<std::string> calls;
};

TEST_F(CValueStoreManagerTest, FirstStoreInOrderOfRegistrationWins) {
    add("a", CFakeFactory::kNull);
    P<CFakeFactory> b = add("b", CFakeFactory::kStore);
    add("c", CFakeFactory::kStore);

    // "a" answers null and the search goes on; "b" answers a store and ends it. "c" could serve as
    // well but must not appear in the log. The mode 3 reaches the factories unchanged.
    EXPECT_EQ(manager->open(*uri, 3), b->store());
    EXPECT_EQ(calls, (std::vector<std::string>{"a 3", "b 3"}));
}

TEST_F(CValueStoreManagerTest, NoFactoryServingGivesNull) {
    // With no factory registered the result is null as well, and nothing is logged, so the two
    // entries below come from the second open() alone.
    EXPECT_EQ(manager->open(*uri, 1), nullptr);
    add("a", CFakeFactory::kNull);
    add("b", CFakeFactory::kNull);
    EXPECT_EQ(manager->open(*uri, 1), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "b 1"}));
}

TEST_F(CValueStoreManagerTest, FailureOfAFactoryPassesAndLaterOnesAreNotAsked) {
    add("a", CFakeFactory::kFailure);
    add("b", CFakeFactory::kStore);
    try {
        manager->open(*uri, 1);
        // Reached only if open() returns normally, which would mean that the failure was
        // swallowed.
        ADD_FAILURE() << "no failure";
    } catch (const CError& e) {
        EXPECT_EQ(wideText(e.getMessage()), L"cannot open");
    }
    // An exception ends the search, unlike a null answer: "b" would have served but is not asked.
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1"}));
    // The lock was given back on the way out.
    EXPECT_NO_THROW(manager->removeFactory(manager->getFactories()[0]));
}

TEST_F(CValueStoreManagerTest, RemovedFactoryIsNoLongerAskedAndTwiceAddedIsAskedTwice) {
    P<CFakeFactory> a = add("a", CFakeFactory::kNull);
    P<CFakeFactory> b = add("b", CFakeFactory::kStore);
    // The order is now a, b, a: registering the same factory again adds a second place instead of
    // being ignored.
    manager->addFactory(a);
    manager->removeFactory(b);
    // Without "b" only the two places of "a" remain, and both answer null.
    EXPECT_EQ(manager->open(*uri, 2), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 2", "a 2"}));

    // Removing a factory that is no longer registered changes nothing; both places of "a" stay.
    manager->removeFactory(b);
    EXPECT_EQ(manager->getFactories().size(), 2u);
}

} // namespace
