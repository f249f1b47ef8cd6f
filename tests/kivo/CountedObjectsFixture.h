// A fixture of counted objects named by single letters: each is made on first
// use and kept for the whole test, and all log their destruction to one log.
#pragma once

#include "kivo/CArray.h"
#include "kivo/CountedTestObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kivo {
namespace test {

class CountedObjectsFixture : public ::testing::Test {
protected:
    CCountedObject* object(char letter) {
        P<CCountedObject>& slot = objects[letter];
        if (!slot)
            slot = counted(std::string(1, letter), &log, keyOf(letter));
        return slot;
    }

    // An array of the objects named by the letters; '0' is a null element.
    P<IArray> arrayOf(const std::string& letters) {
        P<IArray> array = createArray();
        for (char letter : letters)
            array->add(letter == '0' ? nullptr : object(letter));
        return array;
    }

    // The comparison key of a letter's object; 0 unless a fixture says otherwise.
    virtual int keyOf(char) const { return 0; }

    DestructionLog log;
    std::map<char, P<CCountedObject>> objects;
};

} // namespace test
} // namespace kivo
