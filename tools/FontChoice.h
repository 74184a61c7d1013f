#pragma once

#include <QFont>
#include <optional>

class QWidget;

namespace orvane {

class Prompter;
struct SettingsRecord;

inline constexpr int MinFontSize = 8;
inline constexpr int MaxFontSize = 40;
inline constexpr int MaxFontName = 40;

// The installed family that shows a stored family name: the name itself when it is
// installed; for a classic family of the old system its metric-compatible family, else
// the font system's choice for its kind (sans serif, serif, fixed pitch); for any other
// name the font system's nearest match. The notes, the printout and the font dialog
// all go through here, so they show the same face.
QString InstalledFamily(const QString &storedName);

// The note font as the settings record describes it, in its installed family.
QFont FontFromSettings(const SettingsRecord &settings);

// A font dialog: the chosen font, or nothing when the user cancels.
class FontAsker
{
public:
    virtual ~FontAsker() = default;
    virtual std::optional<QFont> ask(const QFont &initial) = 0;
};

// The toolkit's font dialog, without the effects (underline, strike-out).
class FontDialogAsker final : public FontAsker
{
public:
    explicit FontDialogAsker(QWidget *parent = nullptr) : m_parent(parent) {}
    void setStyle3D(bool style3D) { m_style3D = style3D; }
    std::optional<QFont> ask(const QFont &initial) override;

private:
    QWidget *m_parent;
    bool m_style3D = true;
};

// The Font command: asks until the user confirms a size of 8 to 40 points or cancels;
// a confirmed font goes into the settings. True when it was confirmed. Either way the
// caller applies the view settings to all notes afterwards.
bool mnuFontClick(SettingsRecord &settings, FontAsker &asker, Prompter &prompter);

} // namespace orvane
