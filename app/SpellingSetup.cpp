#include "app/Primer.h"

#include "app/MenuAccessibility.h"
#include "notes/SpellChecker.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QMenu>

namespace orvane {

// One choice for all notes, kept in the settings file. The mark shows whether spelling
// is on: without a dictionary for the user's language there is nothing to switch on.

void TfrmMain::buildSpellingItem()
{
    mnuSpelling = item(mnuSetup, "mnuSpelling", tr("Check &Spelling"));
    mnuSpelling->setCheckable(true);
    connect(mnuSpelling, &QAction::triggered, this, &TfrmMain::mnuSpellingClick);
    connect(mnuSetup, &QMenu::aboutToShow, this, [this] {
        SpellChecker &spelling = SpellChecker::forUser();
        const bool there = spelling.available();
        mnuSpelling->setEnabled(there);
        mnuSpelling->setChecked(there && m_state.settings.spelling);
    });
    ExposeCheckItems({mnuSpelling});
}

void TfrmMain::mnuSpellingClick()
{
    m_state.settings.spelling = !m_state.settings.spelling;
    mnuSpelling->setChecked(m_state.settings.spelling && SpellChecker::forUser().available());
    SpellChecker::forUser().setWanted(m_state.settings.spelling);
}

} // namespace orvane
