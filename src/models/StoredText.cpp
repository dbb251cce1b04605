#include "StoredText.h"

namespace StoredText {

QString clean(QString text)
{
    // Detaches only when there is a NUL to replace.
    if (text.contains(QChar::Null))
        text.replace(QChar::Null, QChar::ReplacementCharacter);
    return text;
}

std::optional<QString> clean(std::optional<QString> text)
{
    if (text)
        return clean(std::move(*text));
    return text;
}

} // namespace StoredText
