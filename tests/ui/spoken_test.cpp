// The window's notation in the words a screen reader is given for it.
#include "ui/spoken.h"

#include <gtest/gtest.h>

namespace {

using varianza::ui::spokenForm;

TEST(SpokenTest, NotationOfTheWindowInWords)
{
    const struct {
        const char *notation;
        const char *spoken;
    } cases[] = {
        // The boxes' names and the labels in front of them.
        {"p", "p"},
        {"M(X)", "M di X"},
        {"M(X^2)", "M di X al quadrato"},
        {"Varianza", "Varianza"},
        {"p=", "p"},
        {"M(X)=", "M di X"},
        {"M(X^2)=", "M di X al quadrato"},
        {"Varianza=M(X^2)-M(X)^2=", "Varianza uguale a M di X al quadrato meno il quadrato di M di X"},
        // The other captions, and the window's description made of them.
        {"Speranza matematica M(X) e Varianza", "Speranza matematica M di X e Varianza"},
        {"VARTELQUIN", "VARTELQUIN"},
        {"(Brusvallo, 18 aprile 2011)", "Brusvallo, 18 aprile 2011"},
        {"Valor medio M(X) delle prove da effettuare perché si verifichi un evento di probabilità p. "
         "(Attenzione, 0<p<1)",
            "Valor medio M di X delle prove da effettuare perché si verifichi un evento di probabilità p. "
            "Attenzione, 0 minore di p minore di 1"},
        // The explanations, their numbers as written.
        {"Somma dei primi 58 termini della serie.\n"
         "Valore esatto 1/p = 3,33333333333333; differenza 0 ai cinque decimali.",
            "Somma dei primi 58 termini della serie.\n"
            "Valore esatto 1 fratto p uguale a 3,33333333333333, differenza 0 ai cinque decimali."},
        {"Da M(X) (2379 termini) e M(X^2) (3212 termini).\n"
         "Valore esatto (1 - p)/p² = 9900; differenza 2E-5 in più, lasciata dal troncamento delle serie.",
            "Da M di X, 2379 termini, e M di X al quadrato, 3212 termini.\n"
            "Valore esatto 1 meno p, fratto p al quadrato uguale a 9900, differenza 2 per 10 alla meno 5 in più, "
            "lasciata dal troncamento delle serie."},
        {"Valore esatto (2 - p)/p² fuori scala.", "Valore esatto 2 meno p, fratto p al quadrato fuori scala."},
        {"Per p = 5 la formula esatta 1/p non si applica: vale per 0 < p < 1.",
            "Per p uguale a 5 la formula esatta 1 fratto p non si applica, vale per 0 minore di p minore di 1."},
        {"Per p = -1,5 la formula esatta (2 - p)/p² non si applica: vale per 0 < p < 1.",
            "Per p uguale a meno 1,5 la formula esatta 2 meno p, fratto p al quadrato non si applica, vale per 0 "
            "minore di p minore di 1."},
        // Numbers in every form the general format writes, with the
        // separators a locale may give.
        {"= 7.77777777777778; differenza", "uguale a 7.77777777777778, differenza"},
        {"= 1,23456789012346E15;", "uguale a 1,23456789012346 per 10 alla 15"},
        {"differenza 1,5E-6 in meno", "differenza 1,5 per 10 alla meno 6 in meno"},
        {"1/p = 3/33333333333333", "1 fratto p uguale a 3/33333333333333"},
        {"1/p = 3:33333333333333; differenza", "1 fratto p uguale a 3:33333333333333, differenza"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notation);
        EXPECT_EQ(spokenForm(QString::fromUtf8(c.notation)).toStdString(), c.spoken);
    }
}

} // namespace
