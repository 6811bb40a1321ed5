export default function App() {
  return (
    <main className="flex min-h-screen items-center justify-center bg-stone-50 text-emerald-950">
      <h1 className="text-4xl font-semibold tracking-tight">Velmora</h1>
    </main>
  );
}
