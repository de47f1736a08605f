#pragma once

#include <QString>

namespace tessivo {

// A page written as compact structured text for the model: what a reader sees and what the
// page states about itself, without the markup that carries neither.
//
// The body becomes Markdown-like lines: "#" headings, paragraphs, "- " and "1. " list items,
// "| a | b |" table rows, [text](href) links and ![alt](src) images. Values that live in
// attributes stay beside their element's text, in parentheses: microdata content, the
// datetime of a time, the value of data and meter, product facts of data-* attributes, form
// field values, and the label of an element that shows no text. Hidden elements, scripts,
// styles, and every other attribute are left out. The page's title and the metas that state
// facts about it (description, author, Open Graph, Dublin Core, ...) become "name: value"
// lines, each value once; JSON-LD stays as compact JSON, without an articleBody that the text
// already holds. White space is collapsed, and a repeated line that holds a link, or is long,
// appears once, as does a link destination: a link to a place given before is its text alone.
class LeanPageText {
public:
    // A text longer than fitWithin characters (the prompt's limit) gives up link destinations,
    // from its end back, before any of its text has to be cut.
    static QString render(const QString& html, qsizetype fitWithin);

    // A JSON-LD text field of this many characters or fewer is kept even when the body
    // holds it: a short text is cheap and may be what an extraction wants.
    static constexpr int maxKeptDuplicateLength = 200;
};

} // namespace tessivo
