#include "components/chart3d.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QStringList chart3DModuleCandidates()
{
    QStringList candidates{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PW_CHART3D_FILE_NAME))};
    // Programs run from the build tree (tests) sit in other folders than the module.
    const QString built = QStringLiteral(PW_CHART3D_MODULE);
    if (QFileInfo(built).absoluteFilePath() != QFileInfo(candidates.first()).absoluteFilePath()) {
        candidates.append(built);
    }
    return candidates;
}

Chart3DFactory loadChart3DFactory(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // The library stays loaded for good: the graph's code runs as long as any graph exists.
        QLibrary library(path);
        if (auto factory = reinterpret_cast<Chart3DFactory>(library.resolve(kChart3DFactorySymbol))) {
            return factory;
        }
    }
    return nullptr;
}

std::unique_ptr<Chart3DView> createChart3DView(QWidget* parent)
{
    static const Chart3DFactory factory = loadChart3DFactory(chart3DModuleCandidates());
    return std::unique_ptr<Chart3DView>(factory ? factory(parent) : nullptr);
}
