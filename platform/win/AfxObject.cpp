/*
 * Tests an object's kind by comparing record addresses up the base chain, and creates objects
 * through a record's stored function.
 */
#include "win/AfxObject.h"

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base) return true;
    }
    return false;
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}
