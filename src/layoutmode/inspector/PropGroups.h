#pragma once

#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/Props.h"

#include <map>
#include <memory>
#include <vector>

namespace Quarn {
class OVWindowModel;
}

/// The props of one descriptor table, by key. Whole-group walks go in key
/// order, so the announcements of a group refresh leave in key order.
class PropGroupBase : public Quarn::NotificationSubject {
public:
    ~PropGroupBase() override;

    PropBase* GetProp(const Quarn::unistring& key) const;
    size_t GetPropCount() const { return mProps.size(); }

    bool IsMixed(const Quarn::unistring& key) const;
    void SetMixed(const Quarn::unistring& key, bool mixed);
    bool IsEnabled(const Quarn::unistring& key) const;
    void SetEnabled(const Quarn::unistring& key, bool enabled);
    /// By key; a key not in the group reads the kind's default and sets nothing.
    bool GetBool(const Quarn::unistring& key) const;
    int8_t GetChar(const Quarn::unistring& key) const;
    int16_t GetShort(const Quarn::unistring& key) const;
    uint16_t GetUShort(const Quarn::unistring& key) const;
    int32_t GetInt(const Quarn::unistring& key) const;
    uint32_t GetUInt(const Quarn::unistring& key) const;
    float GetFloat(const Quarn::unistring& key) const;
    double GetDouble(const Quarn::unistring& key) const;
    Quarn::unistring GetUnistring(const Quarn::unistring& key) const;
    void SetBool(const Quarn::unistring& key, bool value);
    void SetChar(const Quarn::unistring& key, int8_t value);
    void SetShort(const Quarn::unistring& key, int16_t value);
    void SetUShort(const Quarn::unistring& key, uint16_t value);
    void SetInt(const Quarn::unistring& key, int32_t value);
    void SetUInt(const Quarn::unistring& key, uint32_t value);
    void SetFloat(const Quarn::unistring& key, float value);
    void SetDouble(const Quarn::unistring& key, double value);
    void SetUnistring(const Quarn::unistring& key, const Quarn::unistring& value);

    void RegisterObserver(Quarn::NotificationObserver& observer);
    void UnregisterObserver(Quarn::NotificationObserver& observer);

    template <typename Visit> void ForEachProp(Visit visit) const {
        for (const auto& [key, prop] : mProps) visit(*prop);
    }
    template <typename Visit> void ForEachKeyedProp(Visit visit) const {
        for (const auto& [key, prop] : mProps) visit(key, *prop);
    }

protected:
    void Add(const Quarn::unistring& key, std::unique_ptr<PropBase> prop);

private:
    std::map<Quarn::unistring, std::unique_ptr<PropBase>> mProps;
};

/// The props of a window: the selection's or the window's own.
class PropGroup : public PropGroupBase {
public:
    PropGroup(const PropDescriptorTable& table, const Quarn::OVWindowModel* window);

    Prop* GetModelProp(const Quarn::unistring& key) const { return static_cast<Prop*>(GetProp(key)); }
    /// Starts and ends a refresh of every prop but those in `excluded`.
    void BeginUpdate(const std::vector<Prop*>* excluded);
    void EndUpdate(const std::vector<Prop*>* excluded);
};

/// Stands for one prop of the front window's group and passes its
/// announcements on, so a client registers once for every window.
class PropProxy : public PropBase, public Quarn::NotificationObserver {
public:
    ~PropProxy() override;

    Prop* GetTarget() const { return mTarget; }
    /// Follows another prop; announces when the client would see a difference.
    void SetTarget(Prop* target);

    int32_t GetType() const override { return mTarget ? mTarget->GetType() : 0; }
    Quarn::unistring GetKey() const override { return mTarget ? mTarget->GetKey() : Quarn::unistring(); }
    double GetMin() const override { return mTarget ? mTarget->GetMin() : 0.0; }
    void SetMin(double limit) override {
        if (mTarget) mTarget->SetMin(limit);
    }
    double GetMax() const override { return mTarget ? mTarget->GetMax() : 0.0; }
    void SetMax(double limit) override {
        if (mTarget) mTarget->SetMax(limit);
    }
    bool IsMixed() const override { return mTarget && mTarget->IsMixed(); }
    bool IsEnabled() const override { return mTarget && mTarget->IsEnabled(); }
    void SetMixed(bool mixed) override {
        if (mTarget) mTarget->SetMixed(mixed);
    }
    void SetEnabled(bool enabled) override {
        if (mTarget) mTarget->SetEnabled(enabled);
    }
    Quarn::OVStyle::Component GetComponent() const {
        return mTarget ? mTarget->GetComponent() : Quarn::OVStyle::kSelf;
    }

    void HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) override {
        Notify(kPropChangedMessage);
    }

protected:
    const void* ValueOf(PropKind kind) const override;
    void ClientStore(PropKind kind, const void* value) override;
    bool GetBoolValue() const override { return mTarget && mTarget->GetBool(); }

private:
    Prop* mTarget{nullptr};
};

/// The props of the front window as one group of proxies.
class PropGroupProxy : public PropGroupBase {
public:
    explicit PropGroupProxy(const PropDescriptorTable& table);

    PropGroupBase* GetTarget() const { return mTarget; }
    void SetTarget(PropGroupBase* group);
    /// Detaches when the group is the one followed; a group going away calls it.
    void DetachFrom(PropGroupBase* group) {
        if (group == mTarget) SetTarget(nullptr);
    }

private:
    PropGroupBase* mTarget{nullptr};
};

/// The two process-wide proxy groups: the front window's selection props and
/// its window props.
PropGroupProxy& GetSelectionPropGroupProxy();
PropGroupProxy& GetDocWindowPropGroupProxy();
