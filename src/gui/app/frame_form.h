// TFrameForm: a window of fixed client size with its title, the frame that the panels,
// plot, control and dialog windows are built on.
#pragma once

#include <QLabel>
#include <QWidget>

namespace veltrano {

class Veltrano;
struct Settings;

class TFrameForm : public QWidget {
    Q_OBJECT

public:
    enum class Kind {
        Docked, // borderless, a silver strip with the blue title across the top
        Dialog, // a normal window whose caption is the title
        Tool,   // a tool window whose caption is the title
    };

    TFrameForm(Veltrano& owner, const QString& name, const QString& title, QSize client, Kind kind);

    // The window's own keys of the settings file: taken at start, handed back at exit. A window
    // that keeps nothing between runs leaves both alone.
    virtual void ApplySettings(const Settings& settings);
    virtual void StoreSettings(Settings& settings) const;

    // Shows the window modally and returns when it is closed (at once if it is already shown).
    void ShowModal();

    // Marks whether the window was opened: 0 lets the dispatchers open it on its next data.
    int Tag = 0;

    QLabel* StaticText1 = nullptr; // the title strip of a docked window

signals:
    // The window was hidden: closed by its buttons, its owner or the window system.
    void Closed();

protected:
    void hideEvent(QHideEvent* event) override;

    Veltrano& Owner;
};

} // namespace veltrano
