// The Options panel: the count shown with six digits, the count taken from the edit for the
// plot's next Clear, a cancel that changes nothing, and the modal show.
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "gui/app/veltrano.h"
#include "gui/plot/options_form.h"
#include "gui/plot/visual_form.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

class OptionsFormTest : public testing::Test {
protected:
    std::unique_ptr<Veltrano> Owner = std::make_unique<Veltrano>();
    TOptionsForm Form{*Owner};
};

TEST_F(OptionsFormTest, ShowsTheCountWithSixDigits) {
    EXPECT_EQ(Owner->Pipe.PlotPointLimit(), 10000);
    Form.show();
    EXPECT_EQ(Form.PointsEdit->text().toStdString(), "010000");
    Form.close();
    Owner->Pipe.SetPlotPointLimit(0);
    Form.show();
    EXPECT_EQ(Form.PointsEdit->text().toStdString(), "000000");
    Form.close();
}

TEST_F(OptionsFormTest, AcceptTakesTheNumberInTheEdit) {
    const struct {
        const char* Typed;
        int32_t MaxPoints;
    } cases[] = {
        {"000000", 0},
        {"012345", 12345},
        {"999999", 999999},
        {"42", 42},
        // The edit takes digits only: letters leave it empty, which reads as 0.
        {"abcdef", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Owner->Pipe.SetPlotPointLimit(777);
        Form.show();
        Form.PointsEdit->setText(c.Typed);
        Form.onButton->click();
        EXPECT_EQ(Owner->Pipe.PlotPointLimit(), c.MaxPoints);
        EXPECT_FALSE(Form.isVisible());
    }
}

TEST_F(OptionsFormTest, CancelKeepsTheCount) {
    Owner->Pipe.SetPlotPointLimit(2500);
    Form.show();
    Form.PointsEdit->setText("000007");
    Form.offButton->click();
    EXPECT_EQ(Owner->Pipe.PlotPointLimit(), 2500);
    EXPECT_FALSE(Form.isVisible());
}

// The count accepted is the capacity the plot's Clear allocates next.
TEST_F(OptionsFormTest, ThePlotsClearTakesTheAcceptedCount) {
    Form.show();
    Form.PointsEdit->setText("000050");
    Form.onButton->click();
    Owner->VisualForm->ClearButtonClick();
    EXPECT_EQ(Owner->VisualForm->Points().Capacity(), 50);
}

TEST_F(OptionsFormTest, ShowModalReturnsWhenClosed) {
    QTimer::singleShot(0, &Form, [this] {
        Form.PointsEdit->setText("000500");
        Form.onButton->click();
    });
    Form.ShowModal();
    EXPECT_EQ(Owner->Pipe.PlotPointLimit(), 500);
    EXPECT_FALSE(Form.isVisible());
}

} // namespace
} // namespace veltrano
