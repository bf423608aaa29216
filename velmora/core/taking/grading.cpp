/*
 * Turns a count of right answers into a whole percentage, the percentage into a band, and the band
 * into the remark shown with it. The steps are separate pure functions, so a caller must handle an
 * empty score before asking for its band.
 */
#include "grading.h"

#include <cmath>

namespace grading {

std::optional<int16_t> Score(int64_t questions, int64_t right)
{
    if (questions < 1) {
        return std::nullopt;
    }
    const double quotient = 100.0 / double(questions);
    // The fraction is cut, not rounded: 2 right of 3 gives 66.67 and so 66.
    const double product = std::trunc(quotient * double(right));
    // Checked before the cast, since converting a double outside the target's range is undefined;
    // 400 right of 1 gives 40000 and returns empty.
    if (!std::isfinite(product) || product < -32768.0 || product > 32767.0) {
        return std::nullopt;
    }
    return int16_t(product);
}

int Band(int16_t score)
{
    struct Row
    {
        int16_t low;
        int16_t high;
    };
    static constexpr Row rows[] = {{0, 9},   {10, 25}, {26, 40}, {41, 60},
                                   {61, 75}, {76, 90}, {91, 99}, {100, 100}};
    // Both ends of a row are inclusive and the rows leave no gap: 25 is band 2, 26 is band 3.
    for (int i = 0; i < 8; ++i) {
        if (score >= rows[i].low && score <= rows[i].high) {
            return i + 1;
        }
    }
    return 0;
}

QString Comment(int band)
{
    switch (band) {
    case 1:
        return QStringLiteral("Ну ты не расстраивайся, я видел и глупее...");
    case 2:
        return QStringLiteral("С такими знаниями светлое будущее вам не светит");
    case 3:
        return QStringLiteral("Тему знаете плохо, очень плохо");
    case 4:
        return QStringLiteral("Ваши знания вполне удовлетворительны");
    case 5:
        return QStringLiteral("Большую часть темы вы усвоили");
    case 6:
        return QStringLiteral("Тему знаете прекрасно!");
    case 7:
        return QStringLiteral("Чтож ты так на пару вопросов не смог ответить, а ведь почти 100%");
    case 8:
        return QStringLiteral("Извините. вы случайно не гений");
    default:
        return QString();
    }
}

QString ResultCaption(int16_t score)
{
    return QStringLiteral("Работа выполнена на ") + QString::number(score) + u'%';
}

} // namespace grading
