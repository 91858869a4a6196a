// Filled in by the LAS file builder change.
namespace tavrine {}
