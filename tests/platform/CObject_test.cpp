// Run-time class records: their fields, the kind test and dynamic creation.
#include "platform/CObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// A small hierarchy: CObject <- CShape <- CRound <- CRing, and CShape <- CSquare.
class CShape : public CObject {
    // This needs its IMPLEMENT_DYNCREATE partner below. The two supply the record that
    // GetThisClass answers and the static CreateObject that some tests call directly.
    DECLARE_DYNCREATE(CShape)
public:
    // CreatedObjectIsDefaultConstructed reads this value back through a CRing, two levels down, to
    // show that the base constructors ran as well.
    int m_nTag = 1;
};
class CRound : public CShape {
    DECLARE_DYNCREATE(CRound)
};
class CSquare : public CShape {
    DECLARE_DYNCREATE(CSquare)
};
class CRing : public CRound {
    DECLARE_DYNCREATE(CRing)
public:
    // Makes CRing larger than its base, so a record that carried the size of CRound would fail the
    // size check.
    double m_dInner = 0.5;
};

// The second argument names the class whose record the base query answers. It has to match the C++
// base, because the kind test follows these queries: CRing, CRound, CShape, CObject.
IMPLEMENT_DYNCREATE(CShape, CObject)
IMPLEMENT_DYNCREATE(CRound, CShape)
IMPLEMENT_DYNCREATE(CSquare, CShape)
IMPLEMENT_DYNCREATE(CRing, CRound)

}  // namespace

// A class in a namespace whose record name leaves the namespace out.
namespace kaqvns {
class CPart : public CObject {
    DECLARE_DYNCREATE(CPart)
};
// The record name is passed as text here, and RuntimeRecordTest compares against exactly this
// text.
IMPLEMENT_DYNCREATE_NAMED(CPart, "CPart", CObject)
}  // namespace kaqvns

namespace {

// Its constructor fails, to show that creation lets the exception through.
class CFragile : public CObject {
    DECLARE_DYNCREATE(CFragile)
public:
    // The buffer is already owned by m_pBuffer when the body throws, so unwinding frees it even
    // though the destructor of CFragile itself does not run.
    CFragile() : m_pBuffer(new int[64]) { throw std::runtime_error("no"); }
    std::unique_ptr<int[]> m_pBuffer;
};
IMPLEMENT_DYNCREATE(CFragile, CObject)

// Not creatable from its record (DECLARE_DYNAMIC): only its subclasses make objects.
class CFigure : public CShape {
    // Leaves the creation function in the record null, while the name, size and base query are
    // still filled in.
    DECLARE_DYNAMIC(CFigure)
};
class CTriangle : public CFigure {
    DECLARE_DYNCREATE(CTriangle)
};
// A class declared with DECLARE_DYNAMIC takes this macro and not the DYNCREATE one. It can still
// stand in the middle of a chain: CTriangle, CFigure, CShape, CObject.
IMPLEMENT_DYNAMIC(CFigure, CShape)
IMPLEMENT_DYNCREATE(CTriangle, CFigure)

struct RecordCase {
    const char* pszName;
    // Kept as a function, so the record is asked for when the test runs and not when the table of
    // cases is built.
    CRuntimeClass* (*record)();
    CRuntimeClass* (*base)();
    // An int like m_nObjectSize, which avoids a signed/unsigned comparison. The sizeof values in
    // the table are constants that fit, so the braces accept the narrowing.
    int nSize;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RecordCase. Without it a failure would print the case as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class RuntimeRecordTest : public testing::TestWithParam<RecordCase> {};

// Runs once for each case of the table below and expects a creatable class that has a base. That
// is why CFigure and CObject are left out of the table and have tests of their own.
TEST_P(RuntimeRecordTest, HasTheSevenFields)
{
    const RecordCase& c = GetParam();
    const CRuntimeClass* pRecord = c.record();
    EXPECT_STREQ(pRecord->m_lpszClassName, c.pszName);
    EXPECT_EQ(pRecord->m_nObjectSize, c.nSize);
    EXPECT_EQ(pRecord->m_wSchema, 1u);
    EXPECT_NE(pRecord->m_pfnCreateObject, nullptr);
    // ASSERT and not EXPECT, because the next check calls through this pointer.
    ASSERT_NE(pRecord->m_pfnGetBaseClass, nullptr);
    // Compares addresses, not contents: a class has one record, and its address is its identity.
    EXPECT_EQ(pRecord->m_pfnGetBaseClass(), c.base());
    EXPECT_EQ(pRecord->m_pNextClass, nullptr);
    EXPECT_EQ(pRecord->m_pClassInit, nullptr);
}

TEST_P(RuntimeRecordTest, CreatesAnObjectOfItsClass)
{
    CRuntimeClass* pRecord = GetParam().record();
    // The caller owns the object that CreateObject answers. It is deleted here as a CObject, which
    // relies on a virtual destructor in the base.
    std::unique_ptr<CObject> pObj(pRecord->CreateObject());
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetRuntimeClass(), pRecord);
    EXPECT_TRUE(pObj->IsKindOf(pRecord));

    // Calls the stored function without going through CreateObject. Both ways must give an object
    // of the same class.
    std::unique_ptr<CObject> pDirect(pRecord->m_pfnCreateObject());
    ASSERT_NE(pDirect, nullptr);
    EXPECT_EQ(pDirect->GetRuntimeClass(), pRecord);
    // Both objects are still alive here, so different addresses prove that each call made a new
    // one.
    EXPECT_NE(pDirect.get(), pObj.get());
}

// The last argument turns pszName into the test name suffix, so the names must be unique and free
// of characters such as colons. CPart fits because its record name has no namespace in it.
INSTANTIATE_TEST_SUITE_P(
    Classes, RuntimeRecordTest,
    testing::Values(RecordCase{"CShape", &CShape::GetThisClass, &CObject::GetThisClass, sizeof(CShape)},
                    RecordCase{"CRound", &CRound::GetThisClass, &CShape::GetThisClass, sizeof(CRound)},
                    RecordCase{"CSquare", &CSquare::GetThisClass, &CShape::GetThisClass, sizeof(CSquare)},
                    RecordCase{"CRing", &CRing::GetThisClass, &CRound::GetThisClass, sizeof(CRing)},
                    RecordCase{"CPart", &kaqvns::CPart::GetThisClass, &CObject::GetThisClass,
                               sizeof(kaqvns::CPart)}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.pszName); });

TEST(CObjectTest, AClassNotCreatableHasARecordWithoutCreation)
{
    const CRuntimeClass* pRecord = CFigure::GetThisClass();
    EXPECT_STREQ(pRecord->m_lpszClassName, "CFigure");
    EXPECT_EQ(pRecord->m_nObjectSize, static_cast<int>(sizeof(CFigure)));
    EXPECT_EQ(pRecord->m_wSchema, 1u);
    EXPECT_EQ(pRecord->m_pfnCreateObject, nullptr);
    // With no creation function CreateObject answers null; it does not call through the null
    // pointer.
    EXPECT_EQ(pRecord->CreateObject(), nullptr);
    ASSERT_NE(pRecord->m_pfnGetBaseClass, nullptr);
    EXPECT_EQ(pRecord->m_pfnGetBaseClass(), CShape::GetThisClass());

    std::unique_ptr<CObject> pTriangle(CTriangle::GetThisClass()->CreateObject());
    std::unique_ptr<CObject> pShape(CShape::GetThisClass()->CreateObject());
    ASSERT_NE(pTriangle, nullptr);
    EXPECT_EQ(pTriangle->GetRuntimeClass(), CTriangle::GetThisClass());
    EXPECT_NE(KindCast<CFigure>(pTriangle.get()), nullptr);
    // The plain shape is a base of CFigure and not a kind of it, so the cast down must fail.
    EXPECT_EQ(KindCast<CFigure>(pShape.get()), nullptr);
}

TEST(CObjectTest, CreatedObjectIsDefaultConstructed)
{
    std::unique_ptr<CObject> pObj(CRing::GetThisClass()->CreateObject());
    // CreateObject answers a CObject pointer, so the cast is needed to reach the members.
    CRing* pRing = KindCast<CRing>(pObj.get());
    ASSERT_NE(pRing, nullptr);
    EXPECT_EQ(pRing->m_nTag, 1);
    // 0.5 is exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(pRing->m_dInner, 0.5);
}

// The kind test is true for the object's own class and its bases, false for
// siblings and for classes derived from it.
struct KindCase {
    const char* pszName;
    // The class to create an object of. It must be creatable, or the ASSERT in the test fails.
    CRuntimeClass* (*object)();
    // The class that the object is tested against.
    CRuntimeClass* (*test)();
    bool bKind;
};

void PrintTo(const KindCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class KindTest : public testing::TestWithParam<KindCase> {};

TEST_P(KindTest, IsKindOf)
{
    const KindCase& c = GetParam();
    std::unique_ptr<CObject> pObj(c.object()->CreateObject());
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->IsKindOf(c.test()), c.bKind);
    // Asks the record the same question as the object above; the two answers must agree.
    EXPECT_EQ(c.object()->IsDerivedFrom(c.test()), c.bKind);
}

// RingIsShape is true because the chain goes CRing, CRound, CShape. RingIsNoSquare is false
// because the same chain goes on to CObject and ends without meeting CSquare.
INSTANTIATE_TEST_SUITE_P(
    Hierarchy, KindTest,
    testing::Values(KindCase{"RingIsRing", &CRing::GetThisClass, &CRing::GetThisClass, true},
                    KindCase{"RingIsRound", &CRing::GetThisClass, &CRound::GetThisClass, true},
                    KindCase{"RingIsShape", &CRing::GetThisClass, &CShape::GetThisClass, true},
                    KindCase{"RingIsObject", &CRing::GetThisClass, &CObject::GetThisClass, true},
                    KindCase{"RingIsNoSquare", &CRing::GetThisClass, &CSquare::GetThisClass, false},
                    KindCase{"RoundIsNoRing", &CRound::GetThisClass, &CRing::GetThisClass, false},
                    KindCase{"RoundIsNoSquare", &CRound::GetThisClass, &CSquare::GetThisClass, false},
                    KindCase{"SquareIsShape", &CSquare::GetThisClass, &CShape::GetThisClass, true},
                    KindCase{"SquareIsNoRound", &CSquare::GetThisClass, &CRound::GetThisClass, false},
                    KindCase{"ShapeIsNoRound", &CShape::GetThisClass, &CRound::GetThisClass, false},
                    KindCase{"ShapeIsObject", &CShape::GetThisClass, &CObject::GetThisClass, true},
                    KindCase{"PartIsNoShape", &kaqvns::CPart::GetThisClass, &CShape::GetThisClass, false},
                    KindCase{"PartIsObject", &kaqvns::CPart::GetThisClass, &CObject::GetThisClass, true}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.pszName); });

TEST(CObjectTest, KindTestAgainstNullIsFalse)
{
    CSquare square;
    // A chain also ends in null after CObject, so reaching its end must not be taken for a match
    // with a null argument.
    EXPECT_FALSE(square.IsKindOf(nullptr));
    EXPECT_FALSE(CSquare::GetThisClass()->IsDerivedFrom(nullptr));
}

TEST(CObjectTest, KindTestWorksThroughBasePointers)
{
    CRing ring;
    CObject* pObj = &ring;
    // The pointer's static type is CObject, so this answer depends on GetRuntimeClass being
    // virtual.
    EXPECT_EQ(pObj->GetRuntimeClass(), CRing::GetThisClass());
    EXPECT_TRUE(pObj->IsKindOf(CRound::GetThisClass()));
}

TEST(CObjectTest, KindCastAnswersNullUnlessTheKindFits)
{
    CRing ring;
    CSquare square;
    CObject* pRing = &ring;
    CObject* pSquare = &square;
    CObject* pNull = nullptr;
    EXPECT_EQ(KindCast<CRound>(pRing), &ring);
    EXPECT_EQ(KindCast<CShape>(pSquare), &square);
    EXPECT_EQ(KindCast<CRound>(pSquare), nullptr);
    // A null pointer that started as a derived type must stay null through the cast, with no
    // attempt to read a record from it.
    EXPECT_EQ(KindCast<CRing>(static_cast<CObject*>(static_cast<CRound*>(nullptr))), nullptr);
    EXPECT_EQ(KindCast<CShape>(pNull), nullptr);
    const CObject* pConst = &ring;
    // The const goes into the template argument, so the cast does not strip it from the object.
    EXPECT_EQ(KindCast<const CRing>(pConst), &ring);
}

TEST(CObjectTest, ObjectRecordIsTheRootOfEveryChain)
{
    const CRuntimeClass* pRoot = CObject::GetThisClass();
    EXPECT_EQ(pRoot, &CObject::classCObject);
    // A class counts as derived from itself, also at the root.
    EXPECT_TRUE(pRoot->IsDerivedFrom(pRoot));
    EXPECT_FALSE(pRoot->IsDerivedFrom(CShape::GetThisClass()));
    // Accepts both forms of a root: no base query at all, or one that answers null.
    const CRuntimeClass* pBase = pRoot->m_pfnGetBaseClass != nullptr ? pRoot->m_pfnGetBaseClass() : nullptr;
    EXPECT_EQ(pBase, nullptr);
}

TEST(CObjectTest, RecordWithoutCreationFunctionCreatesNothing)
{
    // Values go in member order: name, size, schema, creation function, base query, next record,
    // class init. The null in fourth place is the one under test.
    CRuntimeClass record = {"CAbstract", 8, 1, nullptr, &CObject::GetThisClass, nullptr, nullptr};
    EXPECT_EQ(record.CreateObject(), nullptr);
    EXPECT_EQ(CObject::GetThisClass()->CreateObject(), nullptr);
}

// Records whose base lives in another library get their base query at load time.
CObject* CreateShape() { return CShape::CreateObject(); }

TEST(CObjectTest, BaseQueryFilledInLaterIsFollowed)
{
    // With a null base query the chain is just the record itself, so even CObject is not found
    // yet.
    CRuntimeClass record = {"CLate", sizeof(CShape), 1, &CreateShape, nullptr, nullptr, nullptr};
    EXPECT_TRUE(record.IsDerivedFrom(&record));
    EXPECT_FALSE(record.IsDerivedFrom(CObject::GetThisClass()));
    // From here the chain is CLate, CRound, CShape, CObject. The same record now gives other
    // answers, so an earlier result must not be cached.
    record.m_pfnGetBaseClass = &CRound::GetThisClass;
    EXPECT_TRUE(record.IsDerivedFrom(CShape::GetThisClass()));
    EXPECT_TRUE(record.IsDerivedFrom(CObject::GetThisClass()));
    EXPECT_FALSE(record.IsDerivedFrom(CSquare::GetThisClass()));
}

TEST(CObjectTest, ConstructorExceptionPassesThroughCreation)
{
    // The exception leaves before any pointer is handed out, so the caller has nothing to delete.
    EXPECT_THROW(CFragile::GetThisClass()->CreateObject(), std::runtime_error);
    EXPECT_THROW(CFragile::CreateObject(), std::runtime_error);
}

}  // namespace
