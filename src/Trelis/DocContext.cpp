/*
 * Links the active load and save documents of each thread into two stacks through m_pPrevious.
 * Constructors push and destructors pop; Active walks down from the newest, comparing addresses,
 * so a nested load does not hide the outer one.
 */
#include "Trelis/DocContext.h"

namespace trelis_impl {
namespace {
thread_local CLoadDoc* t_pLoad = nullptr;
thread_local CSaveDoc* t_pSave = nullptr;
}  // namespace

CLoadDoc::CLoadDoc(pugi::xml_document* pDoc, const char* pBufStart, pugi::xml_node_struct* pRoot)
    : CDomDocument(pDoc), m_pBufStart(pBufStart), m_pRoot(pRoot), m_pPrevious(t_pLoad)
{
    t_pLoad = this;
}

// Restores the previous top, so documents must be destroyed on their own thread, in reverse order
// of construction.
CLoadDoc::~CLoadDoc() { t_pLoad = m_pPrevious; }

CLoadDoc* CLoadDoc::Active(CDomDocument* pDoc)
{
    for (CLoadDoc* p = t_pLoad; p != nullptr; p = p->m_pPrevious)
        if (p == pDoc) return p;
    return nullptr;
}

void CLoadDoc::SetError(const char* pAt, std::string strWhy)
{
    if (HasError()) return;
    m_pErrAt = pAt;
    m_strWhy = std::move(strWhy);
}

CSaveDoc::CSaveDoc(CXMLWriter& writer, const CXMLBase* pRoot)
    : m_writer(writer), m_pRoot(pRoot), m_pPrevious(t_pSave)
{
    t_pSave = this;
}

CSaveDoc::~CSaveDoc() { t_pSave = m_pPrevious; }

CSaveDoc* CSaveDoc::Active(CDomDocument* pDoc)
{
    for (CSaveDoc* p = t_pSave; p != nullptr; p = p->m_pPrevious)
        if (p == pDoc) return p;
    return nullptr;
}

}  // namespace trelis_impl
