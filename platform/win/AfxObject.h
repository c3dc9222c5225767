#pragma once

// The root of the framework's classes: run-time class information, so that code
// can ask an object for its class name, test its kind and create frames by class.

class CObject;

/// What the framework knows of a class at run time: its name, its base, and how
/// to make one when the class supports dynamic creation.
struct CRuntimeClass {
    const char* m_lpszClassName{nullptr};
    const CRuntimeClass* m_pBaseClass{nullptr};
    CObject* (*m_pfnCreateObject)(){nullptr};

    bool IsDerivedFrom(const CRuntimeClass* base) const;
    /// A new object of the class; none when the class was not declared for
    /// dynamic creation.
    CObject* CreateObject() const;
};

class CObject {
public:
    static const CRuntimeClass classCObject;

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    const char* GetRuntimeClassName() const { return GetRuntimeClass()->m_lpszClassName; }
    bool IsKindOf(const CRuntimeClass* runtimeClass) const {
        return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
    }

protected:
    CObject() = default;
};

// clang-format off
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNAMIC(theClass)                                                              \
public:                                                                                        \
    static const CRuntimeClass class##theClass;                                                \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass)                                                            \
    DECLARE_DYNAMIC(theClass)                                                                  \
    static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                \
    const CRuntimeClass theClass::class##theClass{#theClass, RUNTIME_CLASS(baseClass), create}; \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                               \
    CObject* theClass::CreateObject() { return new theClass; }                                 \
    AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, theClass::CreateObject)
// clang-format on
