#pragma once

namespace wobblor
{

// Moves a phase `pos` on by b per sample, exactly as adding b one sample at a time does,
// but in runs: for the oscilloscope's column walk and the oscillator's table reads.
//
// While pos stays inside one binade [2^e, 2^(e+1)), every double there is a multiple of
// its spacing u, so pos + b always rounds to pos + r, where r is b rounded to a multiple
// of u (on a tie, to the even neighbour, which stays constant once pos is even). Runs of
// samples inside a binade are then one multiply and one add, exact because the result is
// again a double of that binade; only the step that leaves it is taken on its own.
class PhaseWalker
{
public:
    explicit PhaseWalker (double step) noexcept : b (step), inverse (step > 0.0 ? 1.0 / step : 0.0) {}

    // Takes samples until pos reaches `boundary` or `maxSteps` samples have gone by.
    // Returns the samples taken.
    int advance (double& pos, double boundary, int maxSteps) noexcept;

    // One run: as many samples as certainly stay below `boundary` and inside pos's binade,
    // at most `left`; 0 when the next sample must be taken on its own (pos += b). After a
    // run of j, the k-th sample of it (k < j) was at the old pos + k * runStep(), exactly,
    // and pos is the old pos + j * runStep().
    int jump (double& pos, double boundary, int left) noexcept;
    double runStep() const noexcept { return r; }

private:
    // The rounded step of the binade with this exponent field.
    void rounded (int exponent) noexcept;

    const double b;
    const double inverse;
    int rExponent = -1;
    double top = 0.0, r = 0.0;
    bool tie = false;
};

}   // namespace wobblor
