#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

// Standard buttons and the print dialogs take their words from Qt's own
// catalogues: installed for the host's locale, they speak Portuguese.
TEST(QtTranslations, StandardButtonsSpeakTheHostsLanguage)
{
    EXPECT_FALSE(QtTranslations::Install(QLocale(QLocale::Tongan)));
    ASSERT_TRUE(QtTranslations::Install(QLocale(QLocale::Portuguese, QLocale::Brazil)));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Page setup"), QStringLiteral("Configuração da página"));
}
