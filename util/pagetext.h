#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// The text of a received web page in the character set it declares.
namespace PageText {

/// The character set named by a Content-Type value ("text/html; charset=UTF-8"), in lower case;
/// empty when it names none.
QByteArray charsetOfContentType(QByteArrayView contentType);
/// The character set a page declares in its head (<meta charset> or <meta http-equiv
/// content="...; charset=...">), in lower case; empty when it declares none.
QByteArray charsetOfPage(QByteArrayView page);
/// body as text: in the character set of contentType, else the one the page declares, else
/// Windows-1252. UTF-8 and UTF-16 are read as such; every other name, and ISO-8859-1 and ASCII
/// among them, as Windows-1252, as browsers do.
QString decode(QByteArrayView body, QByteArrayView contentType);

} // namespace PageText
