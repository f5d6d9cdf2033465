/*
 * Turns message codes into windows-1251 texts and throws them as exceptions. The texts are written
 * here as UTF-8, converted together on first use and then looked up by the code's numeric value,
 * so their order must match the enum. RaiseXmlError fills in the placeholders of the converted
 * text.
 */
#include "xml/XmlMessages.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"

#include <array>

namespace xml {
namespace {

constexpr int MessageCodePage = 1251;

// In TXmlMessage order.
constexpr std::array SourceTexts = {
    "Ошибка получения элемента списка: индекс выходит за пределы",
    "Неверное значение атрибута \"%s\" элемента \"%s\".\r\nДопустимые значения:\r\n%s",
    "Не найден атрибут \"%s\"",
    "Не задан атрибут \"%s\"",
    "Данная возможность не поддерживается XmlCore",
    "Ошибка: не найден дочерний элемент \"%s\".",
    "Ошибка вставки узла: узел не может быть вложен в самого себя",
    "Ожидается \"#\" или имя упрамляющего символа",
    "Ожидается число",
    "Ожидается шестнадцатеричное число",
    "Некорретный символ в имени элемента",
    "Некорректное имя управляющего символа",
    "Имя должно начинаться с буквы или \"_\"",
    "Не завершено определение элемента",
    "Ожидается \"%c\"",
    "Ожидается \"%s\"",
    "Ожидается значение атрибута",
    "Ожидается строковая константа",
    "Символ \"<\" не может использоваться в значениях атрибутов",
    "Превышена допустимая глубина вложенности элементов",
    "Ошибка записи XML: недопустимое содержимое узла \"%s\"",
    "Ошибка записи двоичного XML: некорректный тип узла",
    "Ошибка записи значения: некорректный тип.",
    "Ошибка чтения двоичного XML: некорректный тип узла",
    "Ошибка чтения значения: некорректный тип.",
    "Ошибка чтения данных.",
};
// Catches a missing or surplus text, but not two that are swapped. A message added after
// BinaryReadData must take its place here.
static_assert(SourceTexts.size() == static_cast<size_t>(TXmlMessage::BinaryReadData) + 1);

} // namespace

const std::string& XmlMessageText(TXmlMessage message) {
    // Converted once, on the first call; the references handed out stay valid until the program's
    // exit.
    static const auto texts = [] {
        std::array<std::string, SourceTexts.size()> converted;
        for (size_t i = 0; i < SourceTexts.size(); ++i)
            converted[i] = rtl::Utf8ToAnsi(SourceTexts[i], MessageCodePage);
        return converted;
    }();
    return texts[static_cast<size_t>(message)];
}

void RaiseXmlError(TXmlMessage message, std::initializer_list<rtl::TFormatArg> args) {
    const std::string& text = XmlMessageText(message);
    // Without arguments the text is thrown as it stands, placeholders included. AttrNotSet with
    // the argument id ends in "id" where the table has "%s".
    throw rtl::Exception(args.size() == 0 ? text : rtl::Format(text, args));
}

} // namespace xml
