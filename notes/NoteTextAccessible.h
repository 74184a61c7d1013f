#pragma once

namespace orvane {

// A screen reader hears which words of a note are misspelt: the memo's text reads as
// the toolkit reads it, and a misspelt word's attributes carry "invalid:spelling".
// Installed once, before a memo is first read.
void ExposeSpellingToReaders();

} // namespace orvane
