#pragma once

#include <QList>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace orvane {

// A web or mail address in a note's text: where it stands in the line and what it opens.
struct NoteLink
{
    int start = 0;
    int length = 0;
    QUrl url;

    bool operator==(const NoteLink &) const = default;
};

// The addresses in one line of a note, in order. Only http://, https://, mailto: and
// www. addresses count: a note must never be able to start a program, so file:,
// javascript: and every other scheme stay text. Punctuation that ends a sentence is
// not part of an address; a www. address opens as http://.
QList<NoteLink> FindNoteLinks(QStringView line);

// The address that covers the position in the line, if any.
std::optional<NoteLink> NoteLinkAt(QStringView line, int position);

} // namespace orvane
