// CStringArray: an ordered, indexable list of CString.
#include "platform/CStringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the elements into standard strings, so that one EXPECT_EQ covers size, order and content
// and prints both lists when it fails.
std::vector<std::string> Items(const CStringArray& arr)
{
    std::vector<std::string> arrOut;
    for (int n = 0; n < arr.GetSize(); ++n) arrOut.push_back(arr.GetAt(n).Str());
    return arrOut;
}

// Fills the array through Add, so the tests built on it depend on Add keeping order.
CStringArray Make(std::initializer_list<const char*> items)
{
    CStringArray arr;
    for (const char* psz : items) arr.Add(CString(psz));
    return arr;
}

using Strings = std::vector<std::string>;

TEST(CStringArrayTest, EmptyArray)
{
    CStringArray arr;
    EXPECT_EQ(arr.GetSize(), 0);
    EXPECT_EQ(arr.GetCount(), 0);
    // The upper bound is the size minus one, so an empty array gives -1 and a loop up to and
    // including it does not run.
    EXPECT_EQ(arr.GetUpperBound(), -1);
    EXPECT_TRUE(arr.IsEmpty());
    EXPECT_EQ(arr.begin(), arr.end());
}

TEST(CStringArrayTest, AddAnswersTheNewIndexAndKeepsOrder)
{
    CStringArray arr;
    EXPECT_EQ(arr.Add(CString("a")), 0);
    EXPECT_EQ(arr.Add("b"), 1);
    CString strC("c");
    // strC is not read after the move, since its content is no longer specified for the test.
    EXPECT_EQ(arr.Add(std::move(strC)), 2);
    EXPECT_EQ(Items(arr), (Strings{"a", "b", "c"}));
    EXPECT_EQ(arr.GetUpperBound(), 2);
    EXPECT_FALSE(arr.IsEmpty());
    EXPECT_EQ(arr[1].Str(), "b");
}

TEST(CStringArrayTest, SetAtAndElementAtChangeOneElement)
{
    CStringArray arr = Make({"a", "b", "c"});
    arr.SetAt(1, "B");
    // ElementAt answers a reference, so += edits the stored element and not a copy.
    arr.ElementAt(2) += "!";
    arr[0] = "A";
    EXPECT_EQ(Items(arr), (Strings{"A", "B", "c!"}));
}

struct EditCase {
    const char* pszName;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*edit)(CStringArray&);
    Strings arrExpected;
};

void PrintTo(const EditCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class CStringArrayEditTest : public testing::TestWithParam<EditCase> {};

// Each case starts from its own fresh a, b, c, so no edit can affect another case.
TEST_P(CStringArrayEditTest, Edits)
{
    CStringArray arr = Make({"a", "b", "c"});
    GetParam().edit(arr);
    EXPECT_EQ(Items(arr), GetParam().arrExpected);
}

// In the own-element cases the argument refers into the array being changed. InsertOwnElement must
// insert the value "c" that a[2] had before elements move, and AppendItself must stop after the
// original three. A negative size empties the array.
INSTANTIATE_TEST_SUITE_P(
    Cases, CStringArrayEditTest,
    testing::Values(
        EditCase{"InsertFront", [](CStringArray& a) { a.InsertAt(0, "x"); }, {"x", "a", "b", "c"}},
        EditCase{"InsertMiddle", [](CStringArray& a) { a.InsertAt(1, "x"); }, {"a", "x", "b", "c"}},
        EditCase{"InsertAtEnd", [](CStringArray& a) { a.InsertAt(3, "x"); }, {"a", "b", "c", "x"}},
        EditCase{"InsertCopies", [](CStringArray& a) { a.InsertAt(1, "x", 2); }, {"a", "x", "x", "b", "c"}},
        EditCase{
            "InsertOwnElement", [](CStringArray& a) { a.InsertAt(0, a[2], 2); }, {"c", "c", "a", "b", "c"}},
        EditCase{"RemoveFront", [](CStringArray& a) { a.RemoveAt(0); }, {"b", "c"}},
        EditCase{"RemoveLast", [](CStringArray& a) { a.RemoveAt(2); }, {"a", "b"}},
        EditCase{"RemoveTwo", [](CStringArray& a) { a.RemoveAt(1, 2); }, {"a"}},
        EditCase{"RemoveAll", [](CStringArray& a) { a.RemoveAll(); }, {}},
        EditCase{"GrowWithEmpty", [](CStringArray& a) { a.SetSize(5); }, {"a", "b", "c", "", ""}},
        EditCase{"Shrink", [](CStringArray& a) { a.SetSize(1); }, {"a"}},
        EditCase{"NegativeSize", [](CStringArray& a) { a.SetSize(-1); }, {}},
        EditCase{"AppendOther",
                 [](CStringArray& a) {
                     // The temporary array lives until the end of this statement, long enough for
                     // Append to copy from it.
                     a.Append(Make({"d", "e"}));
                 },
                 {"a", "b", "c", "d", "e"}},
        EditCase{"AppendItself", [](CStringArray& a) { a.Append(a); }, {"a", "b", "c", "a", "b", "c"}},
        EditCase{"CopyOther", [](CStringArray& a) { a.Copy(Make({"z"})); }, {"z"}},
        EditCase{"CopyItself", [](CStringArray& a) { a.Copy(a); }, {"a", "b", "c"}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.pszName); });

TEST(CStringArrayTest, AppendAnswersTheFirstNewIndex)
{
    CStringArray arr = Make({"a", "b"});
    // The answer is the size before the call: two elements are there already, so the first new one
    // gets index 2.
    EXPECT_EQ(arr.Append(Make({"c"})), 2);
    EXPECT_EQ(CStringArray().Append(Make({"c"})), 0);
}

TEST(CStringArrayTest, CopyIsIndependentOfItsSource)
{
    CStringArray arrSrc = Make({"a", "b"});
    CStringArray arr;
    arr.Add("old");
    // Copy replaces the content, so "old" must be gone afterwards and not stand before the copied
    // elements.
    arr.Copy(arrSrc);
    // Changes one source element and removes the other, so shared storage would show up in either
    // place.
    arrSrc.SetAt(0, "changed");
    arrSrc.RemoveAt(1);
    EXPECT_EQ(Items(arr), (Strings{"a", "b"}));

    CStringArray arrCopy = arr;  // value semantics as well
    arrCopy.Add("c");
    EXPECT_EQ(arr.GetSize(), 2);
}

TEST(CStringArrayTest, EqualityComparesElementsInOrder)
{
    EXPECT_TRUE(Make({"a", "b"}) == Make({"a", "b"}));
    EXPECT_FALSE(Make({"a", "b"}) == Make({"b", "a"}));
    // An empty string still counts as an element: the sizes are 1 and 2, so the arrays differ.
    EXPECT_FALSE(Make({"a"}) == Make({"a", ""}));
    EXPECT_TRUE(CStringArray() == CStringArray());
}

TEST(CStringArrayTest, RangeForVisitsInOrder)
{
    std::string strJoined;
    // The range expression is the temporary itself, so the language keeps it alive for the whole
    // loop.
    for (const CString& str : Make({"x", "y", "z"})) strJoined += str.Str();
    EXPECT_EQ(strJoined, "xyz");
}

}  // namespace
