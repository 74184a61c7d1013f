#pragma once

class QTextBrowser;

namespace orvane {

// The toolkit tells a screen reader nothing of the links in a text browser: the text is
// read as one block and the links cannot be found or followed. Once exposed, the
// browser reads as before and lists each link as a child of role link, named by its
// text, whose press action follows it; the reading point then stands at the link's
// target. Tab onto a link reports it focused. Call before the browser is first read.
void ExposeTextLinks(QTextBrowser *browser);

} // namespace orvane
