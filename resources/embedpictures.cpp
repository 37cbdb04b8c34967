// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// Build tool: writes pictures, decoded by Qt as the program would decode them, into a C++ source
// file, so that the program draws them without reading a PNG file at run time (reading the first
// one makes Qt look through all of its image plugins).
//   embedpictures OUTPUT NAME=FILE...

#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: embedpictures OUTPUT NAME=FILE...\n");
        return 2;
    }
    QString source;
    QTextStream out(&source);
    out << "// Written by resources/embedpictures.cpp; do not edit.\n"
           "#include \"resources/builtinpictures.h\"\n\n"
           "namespace {\n\n";
    QStringList names;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.left(equals);
        const QString file = argument.mid(equals + 1);
        const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
        if (equals <= 0 || image.isNull()) {
            std::fprintf(stderr, "embedpictures: cannot read %s\n", argv[i]);
            return 1;
        }
        out << "// " << name << "\nconst quint32 picture" << names.size() << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                out << ((y * image.width() + x) % 8 == 0 ? "\n    " : " ") << "0x" << Qt::hex << line[x] << Qt::dec
                    << ",";
            }
        }
        out << "\n};\n\n";
        names << QStringLiteral("    {u\"%1\", %2, %3, picture%4},\n")
                     .arg(name)
                     .arg(image.width())
                     .arg(image.height())
                     .arg(names.size());
    }
    out << "struct Picture\n{\n    QStringView name;\n    int width;\n    int height;\n    const quint32* "
           "pixels;\n};\n\n"
           "const Picture Pictures[] = {\n"
        << names.join(QString()) << "};\n\n"
        << "} // namespace\n\n"
           "QImage builtInPicture(QStringView name)\n{\n"
           "    for (const Picture& picture : Pictures) {\n"
           "        if (picture.name == name) {\n"
           "            // The image reads the pixels where they lie; a change would copy them first.\n"
           "            return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,\n"
           "                          qsizetype(picture.width) * 4, QImage::Format_ARGB32);\n"
           "        }\n"
           "    }\n"
           "    return {};\n}\n";
    out.flush();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(source.toUtf8()) != source.toUtf8().size()) {
        std::fprintf(stderr, "embedpictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
