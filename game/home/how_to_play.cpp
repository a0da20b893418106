#include "game/home/how_to_play.h"

#include "engine/core/engine.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {

const std::array<HowToPlayLine, 10> kHowToPlay{{
    {"howtitle", "Как играть", "So wird gespielt", "Comment jouer", "How to play"},
    {"howgoal",
     "Наберите очки уровня, пока на поле ещё есть соседние камни одного вида.",
     "Erreiche die Punktzahl des Levels, solange noch zwei gleiche Steine nebeneinander liegen.",
     "Atteignez le score du niveau tant qu'il reste deux gemmes pareilles côte à côte.",
     "Reach the level's target score while two touching gems of one kind are left."},
    {"howgroups",
     "Нажмите на группу из двух и более одинаковых камней. Каждый камень группы из n камней даёт 5 × n очков, "
     "но не больше 45. Камни сверху падают вниз.",
     "Tippe auf eine Gruppe aus zwei oder mehr gleichen Steinen. Jeder Stein einer Gruppe aus n Steinen bringt "
     "5 × n Punkte, höchstens 45. Die Steine darüber fallen nach.",
     "Touchez un groupe d'au moins deux gemmes pareilles. Chaque gemme d'un groupe de n gemmes rapporte "
     "5 × n points, 45 au plus. Les gemmes au-dessus tombent.",
     "Tap a group of two or more joined gems of one kind. Each gem of a group of n scores 5 × n points, at "
     "most 45. The gems above fall down."},
    {"howcolumns",
     "Опустевший столбец закрывается: всё, что левее, сдвигается на столбец вправо.",
     "Eine leere Spalte schließt sich: alles links davon rückt eine Spalte nach rechts.",
     "Une colonne vide se ferme : tout ce qui est à sa gauche glisse d'une colonne vers la droite.",
     "A column that runs empty closes: everything left of it moves one column to the right."},
    {"howrocketrow",
     "Ракета для ряда: нажмите на неё, затем на камень — камни его ряда станут одной группой.",
     "Reihenrakete: tippe sie an, dann einen Stein — die Steine seiner Reihe werden eine Gruppe.",
     "Fusée de ligne : touchez-la puis une gemme, et les gemmes de sa ligne forment un seul groupe.",
     "Row rocket: tap it, then a gem, and the gems of that row become one group."},
    {"howrocketcolumn",
     "Ракета для столбца: то же самое для столбца камня.",
     "Spaltenrakete: dasselbe für die Spalte des Steins.",
     "Fusée de colonne : la même chose pour la colonne de la gemme.",
     "Column rocket: the same for the gem's column."},
    {"howsix",
     "Шесть камней: перетащите на поле — шесть камней под ней станут одной группой.",
     "Sechserstein: zieh ihn aufs Brett — die sechs Steine darunter werden eine Gruppe.",
     "Six gemmes : faites-la glisser sur le plateau, et les six gemmes dessous forment un groupe.",
     "Six-gem piece: drag it onto the board and the six gems under it become one group."},
    {"howchoice",
     "Выбор камня: перетащите на камень и выберите, каким он станет.",
     "Steinwahl: zieh sie auf einen Stein und wähle, was er werden soll.",
     "Choix de gemme : posez-le sur une gemme et choisissez ce qu'elle devient.",
     "Gem choice: drag it onto a gem and pick the kind it turns into."},
    {"howhammer",
     "Молот: проведите над полем — он разбивает камни под собой и даёт 80 очков.",
     "Hammer: zieh ihn über das Brett — er zerschlägt die Steine darunter für 80 Punkte.",
     "Marteau : promenez-le sur le plateau, il brise les gemmes dessous pour 80 points.",
     "Hammer: drag it over the board and it smashes the gems under its head for 80 points."},
    {"howcoins",
     "Камни, оставшиеся после победы, становятся монетами. Меняйте монеты на бустеры, а сундук дарит бонус "
     "каждый день.",
     "Steine, die nach dem Sieg übrig sind, werden zu Münzen. Tausche Münzen gegen Booster; die Truhe schenkt "
     "dir jeden Tag einen Bonus.",
     "Les gemmes restantes après la victoire deviennent des pièces. Échangez-les contre des bonus ; le coffre "
     "offre un cadeau chaque jour.",
     "Gems left on a passed level turn into coins. Trade coins for boosters; the chest gives a bonus every "
     "day."},
}};

void setHowToPlayTexts(engine::Engine& e, const std::string& lang) {
    for (const HowToPlayLine& line : kHowToPlay)
        setLabelText(e.findIncludingInactive(line.label), pick4(lang, line.ru, line.de, line.fr, line.en));
}

}  // namespace game
