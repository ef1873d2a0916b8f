#include "views/style/TextStyle.h"

#include <QGuiApplication>

namespace Style {

namespace {
struct RoleMetrics
{
    // Size relative to the body text. The ratios follow the usual desktop type
    // ramp, where the body is 13 points and a caption 10.
    qreal scale;
    QFont::Weight weight;
};

RoleMetrics metrics(TextRole role)
{
    switch (role) {
    case TextRole::largeTitle:
        return {26.0 / 13.0, QFont::Normal};
    case TextRole::title:
        return {22.0 / 13.0, QFont::Normal};
    case TextRole::title2:
        return {17.0 / 13.0, QFont::Normal};
    case TextRole::title3:
        return {15.0 / 13.0, QFont::Normal};
    case TextRole::headline:
        return {1.0, QFont::DemiBold};
    case TextRole::subheadline:
        return {11.0 / 13.0, QFont::Normal};
    case TextRole::body:
        return {1.0, QFont::Normal};
    case TextRole::callout:
        return {12.0 / 13.0, QFont::Normal};
    case TextRole::footnote:
        return {10.0 / 13.0, QFont::Normal};
    case TextRole::caption:
        return {10.0 / 13.0, QFont::Normal};
    case TextRole::caption2:
        return {10.0 / 13.0, QFont::Normal};
    }
    return {1.0, QFont::Normal};
}

// Small roles never go below this many points: Linux desktop fonts are often
// 9 or 10 points already, and a straight ratio would make captions unreadable.
constexpr qreal minimumPointSize = 7.5;
} // namespace

QFont font(TextRole role)
{
    return font(role, metrics(role).weight);
}

QFont font(TextRole role, QFont::Weight weight)
{
    QFont result = QGuiApplication::font();
    const qreal base = result.pointSizeF() > 0 ? result.pointSizeF() : 10.0;
    result.setPointSizeF(qMax(minimumPointSize, base * metrics(role).scale));
    result.setWeight(weight);
    return result;
}

} // namespace Style
