#pragma once

#include "notes/NoteLinks.h"

#include <QSyntaxHighlighter>

#include <optional>

class QPlainTextEdit;

namespace orvane {

// Underlines the addresses in a memo. What it marks is shown only: the formats live in
// the layout, not in the text, so the note's text and file stay as they are.
class NoteHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit NoteHighlighter(QPlainTextEdit *memo);

    // The address at that position of the memo's text, if any.
    std::optional<NoteLink> linkAt(int position) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    QPlainTextEdit *m_memo;
};

} // namespace orvane
