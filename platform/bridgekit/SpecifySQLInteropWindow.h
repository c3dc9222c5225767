#pragma once

#include "bridgekit/InteropWindow.h"
#include "bridgekit/SpecifySQLModel.h"

/// Bridgekit's Specify SQL window over its model: the data source (101) and
/// its Specify button (102); the query as a calculation (radio 103, its
/// Specify button 104, the calculation shown in 105) or as SQL text (radio
/// 106, the text in 107). A connection handed in directly has no
/// calculation: the query it makes is shown as text to run.
class SpecifySQLInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 5546;
    enum : int {
        kDataSource = 101,
        kChooseDataSource = 102,
        kCalculatedRadio = 103,
        kSpecifyCalculation = 104,
        kCalculation = 105,
        kTextRadio = 106,
        kText = 107,
    };
    /// The longest SQL text the window takes.
    static constexpr int kMaxTextLength = 30000;

    explicit SpecifySQLInteropWindow(SpecifySQLModel* model) : InteropWindow(kTemplate), mModel(model) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowKind(bool calculated);
    void Enable(int id, bool on);

    SpecifySQLModel* mModel{nullptr};
    bool mCalculated{false};
};
